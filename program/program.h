// A program run from its first instruction: the values of a fresh program
// image, the console and the screen layer, then the main procedure.
#pragma once

#include "document/document_image.h"
#include "document/large_record.h"

// The large record `large` of `largeSize` bytes when it is not null
// (checked, see document/large_record.h), else the standard `record`. One
// way in, so that a program's main calls it once.
[[noreturn]] void runDocument(const DocumentImage* record, const uint8_t* large, size_t largeSize);
[[noreturn]] inline void runProgram(const DocumentImage& record) { runDocument(&record, nullptr, 0); }
[[noreturn]] inline void runLargeProgram(const uint8_t* record, size_t size) { runDocument(nullptr, record, size); }
