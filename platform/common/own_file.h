// The running program's own file, read in place: a document too large for
// the record slot in the image is appended after the image, and the program
// maps those bytes rather than reading them, so start-up costs the same for
// a text of any length.
#pragma once

#include <cstdint>

// `length` bytes at `offset` of the program's own file, mapped read-only for
// the rest of the run; null when the file cannot be opened or is shorter.
// The file is /proc/self/exe, else the path the program was started by
// (AT_EXECFN); on Windows the module's own file.
const uint8_t* mapOwnFile(uint64_t offset, uint64_t length);
