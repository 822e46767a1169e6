// Bytes written whole to a POSIX descriptor: the one write loop of the
// terminal, its text out and the first screen. Async-signal-safe, so the
// fatal-signal restore uses it too.
#pragma once

#include <cstddef>

// Writes all `n` bytes, going on after a signal and waiting (in poll, not
// spinning) while a non-blocking descriptor another program left is full.
// False once a write fails.
bool writeAll(int fd, const void* bytes, size_t n);
