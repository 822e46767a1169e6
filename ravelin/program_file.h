// Reading the files ravelin is given and writing a program: a copy of the
// template image with its record replaced.
#pragma once

#include <string>

#include "document/document_image.h"
#include "document/large_record.h"

// The most bytes a source can take for the largest record: every byte of its
// text written as the longest token, {link}.
constexpr size_t kLargestSource = 6 * size_t(kLargeTextMax);
// The most bytes `info` reads: more than any program or page the templates
// make, the large record's base64 in a page included.
constexpr size_t kLargestProgram = 64u << 20;

// Writes `image` with the record at `offset` replaced by `record` to `path`,
// executable. `path` must be a regular file or a new name. The bytes go to
// a temporary file beside `path`, renamed over it once complete, so that
// `path` never holds half a program; the temporary file is removed on a
// failure and on SIGTERM, SIGHUP, SIGINT and SIGQUIT. On failure returns
// false with `error` set, and `path` is as it was.
// A large record's program appends `tail`, the large record, after the image.
bool writeProgram(const std::string& image, size_t offset, const DocumentImage& record,
                  const std::string& path, std::string& error, const std::string& tail = std::string());

// Writes `bytes` to `path` as writeProgram does, not executable: a page.
bool writePage(const std::string& bytes, const std::string& path, std::string& error);
// The same for a source.
inline bool writeTextFile(const std::string& bytes, const std::string& path, std::string& error) {
    return writePage(bytes, path, error);
}

// The whole of a regular file of at most `limit` bytes, or false with
// `error` set. A named pipe, a device or a directory is refused at once,
// without waiting for a writer; a longer file is read no further than
// `limit`, and refused with `largest` saying why that is enough.
bool readWholeFile(const std::string& path, size_t limit, const char* largest, std::string& bytes,
                   std::string& error);
