// The viewer on any record at all, well-formed or not: any textLength, any
// bytes, any keys. Such a record is read as far as it is sound (see
// document/line_index.cpp): nothing is read or written outside the text,
// the tables and the screen, and the invariants hold as for any record.
#include "fuzz/viewer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    fuzzing::CheckingMachine m = fuzzing::freshMachine();
    fuzzing::configure(m, data[0], data[1]);
    uint16_t textLength = uint16_t(data[2] | (data[3] << 8));
    size_t textBytes = size_t(data[4]) * 64;
    data += 5;
    size -= 5;
    if (textBytes > size) textBytes = size;

    // The record lives on the heap, exactly its size, so that a read past
    // it is caught; the text after the input's bytes keeps its blanks.
    DocumentImage* record = new DocumentImage(makeRecord(std::string(reinterpret_cast<const char*>(data), textBytes)));
    record->textLength[0] = uint8_t(textLength);
    record->textLength[1] = uint8_t(textLength >> 8);
    fuzzing::typeKeys(m, data + textBytes, size - textBytes);
    fuzzing::runAndCheck(m, *record);
    delete record;
    return 0;
}
