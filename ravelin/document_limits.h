// The most a document can hold, whatever record it gets: every check and
// every refusal of a document's size says these, and nothing else does.
#pragma once

#include <cstddef>
#include <string>

#include "document/document_image.h"

// Text bytes, the final line end and the trailing blank included.
constexpr size_t kMostTextBytes = kTextSize;
// Body lines: the lines after the header line.
constexpr size_t kMostBodyLines = 6998;

// A size as an author reads it: "10000 bytes", "32 MiB".
std::string sizeInWords(size_t bytes);
