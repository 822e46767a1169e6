// A program run from its first instruction: the values of a fresh program
// image, the console and the screen layer, then the main procedure.
#pragma once

#include "document/document_image.h"

[[noreturn]] void runProgram(const DocumentImage& record);
// The same with a large record, checked (document/large_record.h).
[[noreturn]] void runLargeProgram(const uint8_t* record);
