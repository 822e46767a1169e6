// A program run from its first instruction: the values of a fresh program
// image, the console and the screen layer, then the main procedure.
#pragma once

#include "document/document_image.h"
#include "document/large_record.h"

// The large record `large` when it is not null (checked, see
// document/large_record.h), else the standard `record`. One way in, so that
// a program's main calls it once.
[[noreturn]] void runDocument(const DocumentImage* record, const uint8_t* large);
[[noreturn]] inline void runProgram(const DocumentImage& record) { runDocument(&record, nullptr); }
[[noreturn]] inline void runLargeProgram(const uint8_t* record) { runDocument(nullptr, record); }

// The text a program carries, in the large record `large` when it is not
// null, else in the standard `record`: its first byte and its length.
inline const uint8_t* carriedText(const DocumentImage& record, const uint8_t* large) {
    return large ? largeText(large) : record.text;
}
inline size_t carriedTextLength(const DocumentImage& record, const uint8_t* large) {
    return large ? largeFigures(large).textLength : textLengthOf(record);
}

// The large record a program's stub (document/large_record.h) points to,
// read through `map` (the program's own file). Null when `slot` is a
// standard record; null with `why` set when the large record is missing or
// damaged, as "the document this program carries is damaged: " would go on,
// or when `map` cannot reach it, as "cannot show its document: " would go
// on (`damaged` false).
using MapOwnFile = const uint8_t* (*)(uint64_t offset, uint64_t length, const char*& why);
const uint8_t* largeRecordOfStub(const DocumentImage& slot, MapOwnFile map, const char*& why, bool& damaged);
// What the program says then on standard error: "NAME: " and the rest.
const char* largeRecordRefusal(bool damaged);
