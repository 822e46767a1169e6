// A program run from its first instruction: the values of a fresh program
// image, the console and the screen layer, then the main procedure.
#pragma once

#include "document/document_image.h"

[[noreturn]] void runProgram(const DocumentImage& record);
// The same with a large record, checked (document/large_record.h).
[[noreturn]] void runLargeProgram(const uint8_t* record);

// The large record a program's stub (document/large_record.h) points to,
// read through `map` (the program's own file). Null when `slot` is a
// standard record; null with `why` set when the large record is missing or
// damaged, as "the document this program carries is damaged: " would go on.
const uint8_t* largeRecordOfStub(const DocumentImage& slot, const uint8_t* (*map)(uint64_t offset, uint64_t length),
                                 const char*& why);
