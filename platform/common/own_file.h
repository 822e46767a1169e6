// The running program's own file, read in place: a document too large for
// the record slot in the image is appended after the image, and the program
// maps those bytes rather than reading them, so start-up costs the same for
// a text of any length.
#pragma once

#include <cstdint>

// `length` bytes at `offset` of the program's own file, mapped read-only for
// the rest of the run. Null when the file is shorter or cannot be mapped
// (`why` null: the record is cut), or with `why` (words that follow "cannot
// show its document: ") when the file cannot be opened or is not the
// running program. The file is /proc/self/exe, else the path the program
// was started by (AT_EXECFN) once it is seen to hold the running image; on
// Windows the module's own file.
const uint8_t* mapOwnFile(uint64_t offset, uint64_t length, const char*& why);

#ifndef _WIN32
// The same with the two ways to the file given: `kernelPath` in place of
// /proc/self/exe and `startPath` in place of AT_EXECFN (either may be null).
const uint8_t* mapOwnFileFrom(const char* kernelPath, const char* startPath, uint64_t offset, uint64_t length,
                              const char*& why);

// `length` bytes at `offset` of the open file `fd`, mapped as above.
const uint8_t* mapFileRange(int fd, uint64_t offset, uint64_t length, const char*& why);
#endif
