// Reading the files ravelin is given and writing a program: a copy of the
// template image with its record replaced.
#pragma once

#include <string>

#include "ravelin/document_limits.h"

// The most bytes a source can take for the largest record: every byte of its
// text written as the longest token, {link}.
constexpr size_t kLargestSource = 6 * kMostTextBytes;
// The most bytes `info` reads: more than any program or page the templates
// make, a page's base64 of the largest record and its text in the page
// (a character up to 5 bytes there, as &amp;) included.
constexpr size_t kLargestProgram = 256u << 20;

// Writes a program's bytes to `path`, executable. `path` must be a regular
// file or a new name. The bytes go to a temporary file beside `path`,
// renamed over it once complete, so that `path` never holds half a program;
// the temporary file is removed on a failure and on every signal whose
// default ends the process. On failure returns false with `error` set, and
// `path` is as it was.
bool writeExecutable(const std::string& bytes, const std::string& path, std::string& error);

// Writes `bytes` to `path` as writeExecutable does, not executable: a page.
bool writePage(const std::string& bytes, const std::string& path, std::string& error);
// The same for a source.
inline bool writeTextFile(const std::string& bytes, const std::string& path, std::string& error) {
    return writePage(bytes, path, error);
}

// The whole of a regular file of at most `limit` bytes, or false with
// `error` set. A named pipe, a device or a directory is refused at once,
// without waiting for a writer; a longer file is read no further than
// `limit`, and refused with `largest` saying why that is enough.
// With `vet`, the open file is first given to it: a non-empty answer is why
// the file is refused.
bool readWholeFile(const std::string& path, size_t limit, const char* largest, std::string& bytes,
                   std::string& error, std::string (*vet)(int fd, const std::string& path) = nullptr);
