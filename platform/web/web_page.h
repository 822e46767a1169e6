// The web front end: the stand-in PC in a browser page, compiled to
// WebAssembly. The page's script (page.html) draws the screen, collects the
// keys and prints; this side runs the machine and answers its waits.
#pragma once

#include <cstddef>
#include <cstdint>

// The text of the page's record block into `to`, at most `size` - 1 bytes
// and a NUL; nothing when it is longer. Returns the text's whole length.
size_t readPageRecordBlock(char* to, size_t size);

// Shows `message` in place of the screen: a page that cannot show its
// document says why. Does not return.
[[noreturn]] void refuseOnPage(const char* message);

// Sets up the machine as a colour VGA of 80 x 25 with the page's address
// fragment as the command tail, then runs program on it; the program ends
// through the machine's exit, after which the page says that the document
// has ended. Does not return.
[[noreturn]] void runOnPage(void (*program)());
