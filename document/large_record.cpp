// The large record's stub and its checks (the format is in large_record.h).
#include "document/large_record.h"

#include <cstring>

#include "document/control_codes.h"

const uint8_t* largeRecord = nullptr;

bool isLargeStub(const DocumentImage& slot) {
    return textLengthOf(slot) == kLargeStubLength &&
           std::memcmp(slot.text, kLargeStubMagic, sizeof kLargeStubMagic) == 0;
}

void largeStubPlace(const DocumentImage& slot, uint64_t& offset, uint64_t& length) {
    offset = readLe64(slot.text + sizeof kLargeStubMagic);
    length = readLe64(slot.text + sizeof kLargeStubMagic + 8);
}

const char* largeRecordFault(const uint8_t* record, size_t size) {
    if (size < kLargeHeadSize || std::memcmp(record, kLargeMarker, sizeof kLargeMarker) != 0)
        return "its marker is damaged";
    const LargeRecordFigures f = largeFigures(record);
    if (f.textLength < 2 || f.textLength > kLargeTextMax) return "its text length is out of range";
    if (f.textLength > size - kLargeHeadSize) return "it is cut short: its text is not all there";
    const uint8_t* text = largeText(record);
    if (text[f.textLength - 2] != LineEnd) return "its text does not end in a line end and one blank";
    if (f.indexShift > 31 || (uint64_t(f.lineCount) >> f.indexShift) + 1 > kLargeIndexEntries)
        return "its line index does not fit its line count";

    TextPosition bodyStart = 1;
    if (isHeaderFlag(text[0])) {
        const void* end = std::memchr(text, LineEnd, f.textLength - 1);
        bodyStart = TextPosition(static_cast<const uint8_t*>(end) - text) + 2;
    }
    const size_t used = (size_t(f.lineCount) >> f.indexShift) + 1;
    TextPosition previous = bodyStart;
    if (largeIndexEntry(record, 0) != bodyStart) return "its line index does not start at the body";
    for (size_t j = 1; j < used; j++) {
        const TextPosition e = largeIndexEntry(record, j);
        if (e <= previous || e > f.textLength) return "its line index is damaged";
        previous = e;
    }
    return nullptr;
}
