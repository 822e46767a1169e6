// The most a document can hold, whatever record it gets: every check and
// every refusal of a document's size says these, and nothing else does.
#pragma once

#include <cstddef>
#include <string>

#include "document/large_record.h"

// Text bytes, the final line end and the trailing blank included: the large
// record's, which a text takes when the standard record cannot hold it. The
// large record's line index has no limit of lines of its own.
constexpr size_t kMostTextBytes = kLargeTextMax;

// A size as an author reads it: "10000 bytes", "32 MiB".
std::string sizeInWords(size_t bytes);
