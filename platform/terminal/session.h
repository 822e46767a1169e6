// The terminal's life cycle: the controlling terminal for keys, raw mode,
// the modes the program's screen needs, and one restore, safe to call from
// a signal handler, that gives all of it back on every way out. Signals
// that a waiting loop must see (resize, suspend, continue) arrive as bytes
// on a pipe; fatal ones restore the terminal and end the process.
#pragma once

#include <cstddef>

namespace session {

// Opens the controlling terminal for keys (standard input when it is one
// and /dev/tty cannot be opened). False when there is none.
bool open();
int inputFd();
// The read end of the signal pipe: one byte per caught signal number.
int signalFd();

// The terminal's size in rows and columns; false when it cannot be read.
bool size(int& rows, int& columns);

// Raw mode on the input terminal; the modes found are kept for the restore.
void enterRawMode();
// The screen's modes are being set: `restore` is what gives them back, and
// the restore sends it from now on (until the next restore).
void screenEntered(const char* restoreModes);

// Questions have gone to the terminal, the device attributes question last;
// its answer has come. While one is due, a restore first waits a moment
// for the answers, so that none is left for whatever reads the terminal next.
void questionsAsked();
void answersCame();
bool answersDue();

// Gives the terminal back: the screen's modes (unless the terminal is gone)
// and the termios found at start, dropping unread input (after the answers
// still due, waited for at most 100 ms). Async-signal-safe,
// and bounded in time: on a terminal that does not read, the output it has
// not taken is dropped so that the restore can go out.
// Once done it does nothing until raw mode is entered again.
void restore(bool terminalGone = false);

// Catches the signals: fatal and crash signals restore and end the process,
// SIGWINCH, SIGTSTP and SIGCONT are reported on the signal pipe.
void installSignalHandlers();

// Stops the process as Ctrl-Z does (the terminal already given back) and
// returns once it is continued.
void stopProcess();

// Writes all of `n` bytes to standard output. A fatal signal ends it at
// once, even on a terminal that does not read; the restore then ends any
// escape sequence the cut left open.
void writeAll(const char* bytes, size_t n);

} // namespace session
