// Writing a program: a copy of the template image with its record replaced.
#pragma once

#include <string>

#include "document/document_image.h"

// Writes `image` with the record at `offset` replaced by `record` to `path`,
// executable. The bytes go to a temporary file beside `path`, renamed over it
// once complete, so that `path` never holds half a program. On failure
// returns false with `error` set, and `path` is as it was.
bool writeProgram(const std::string& image, size_t offset, const DocumentImage& record,
                  const std::string& path, std::string& error);

// Writes `bytes` to `path` as writeProgram does, not executable: a page.
bool writePage(const std::string& bytes, const std::string& path, std::string& error);

// The whole file, or false with `error` set.
bool readWholeFile(const std::string& path, std::string& bytes, std::string& error);
