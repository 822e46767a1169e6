// The large record's stub and its checks (the format is in large_record.h).
#include "document/large_record.h"

#include <cstring>

#include "document/control_codes.h"

// Recognises the stub that sends a program to its large record, checks such a record before it is
// used, and writes the head that precedes its text. The writer makes two passes over the text: one
// counts the lines, which settles the index spacing, and one fills the entries. The checker tests
// in a fixed order, because each test makes the reads of the next ones valid. Offsets here count
// from 0, but stored index entries are text positions counting from 1.
const uint8_t* largeRecord = nullptr;
size_t largeRecordSize = 0;

bool isLargeStub(const DocumentImage& slot) {
    return textLengthOf(slot) == kLargeStubLength &&
           std::memcmp(slot.text, kLargeStubMagic, sizeof kLargeStubMagic) == 0;
}

// Tests nothing itself: the two numbers mean something only once isLargeStub has accepted the
// slot.
void largeStubPlace(const DocumentImage& slot, uint64_t& offset, uint64_t& length) {
    offset = readLe64(slot.text + sizeof kLargeStubMagic);
    length = readLe64(slot.text + sizeof kLargeStubMagic + 8);
}

LargeFault largeRecordCheck(const uint8_t* record, size_t size) {
    // The size is tested first, so the marker, the figures and the whole index can be read after
    // this line.
    if (size < kLargeHeadSize || std::memcmp(record, kLargeMarker, sizeof kLargeMarker) != 0)
        return LargeFault::Marker;
    const LargeRecordFigures f = largeFigures(record);
    if (f.textLength < 2 || f.textLength > kLargeTextMax) return LargeFault::Length;
    // The subtraction cannot wrap, since size is at least kLargeHeadSize here.
    if (f.textLength > size - kLargeHeadSize) return LargeFault::CutShort;
    const uint8_t* text = largeText(record);
    if (text[f.textLength - 2] != LineEnd) return LargeFault::NoFinalLineEnd;
    // The shift is a stored byte, up to 255, so it is bounded before anything is shifted by it.
    if (f.indexShift > 31 || largeIndexEntriesUsed(f.lineCount, f.indexShift) > kLargeIndexEntries)
        return LargeFault::IndexDoesNotFit;

    TextPosition bodyStart = 1;
    if (isHeaderFlag(text[0])) {
        TextPosition end = 0; // the text's final LineEnd ends the header line at the latest
        while (text[end] != LineEnd) end++;
        // One step passes the LineEnd, the other turns an offset into a position: in "f\tAB\r" the
        // LineEnd is at offset 4 and the body starts at position 6.
        bodyStart = end + 2;
    }
    const size_t used = size_t(largeIndexEntriesUsed(f.lineCount, f.indexShift));
    TextPosition previous = bodyStart;
    if (largeIndexEntry(record, 0) != bodyStart) return LargeFault::IndexNotAtBody;
    for (size_t j = 1; j < used; j++) {
        const TextPosition e = largeIndexEntry(record, j);
        // Equal entries fail too. An entry may equal textLength, the trailing blank, where the
        // line after the last begins.
        if (e <= previous || e > f.textLength) return LargeFault::IndexDamaged;
        previous = e;
    }
    return LargeFault::None;
}

const char* largeRecordFault(const uint8_t* record, size_t size) {
    switch (largeRecordCheck(record, size)) {
    case LargeFault::None: return nullptr;
    case LargeFault::Marker: return "its marker is damaged";
    case LargeFault::Length: return "its text length is out of range";
    case LargeFault::CutShort: return "it is cut short: its text is not all there";
    case LargeFault::NoFinalLineEnd: return "its text does not end in a line end and one blank";
    case LargeFault::IndexDoesNotFit: return "its line index does not fit its line count";
    case LargeFault::IndexNotAtBody: return "its line index does not start at the body";
    case LargeFault::IndexDamaged: break;
    }
    return "its line index is damaged";
}

namespace {

void putLe32(uint8_t* p, uint32_t v) {
    for (int k = 0; k < 4; k++) p[k] = uint8_t(v >> (8 * k));
}

// The 0-based offset after the next LineEnd in text[from .. end - 1]; 0
// when there is none.
size_t afterLineEnd(const uint8_t* text, size_t from, size_t end) {
    // Without the test of from, end - from could wrap to a huge count.
    const void* at = from < end ? std::memchr(text + from, LineEnd, end - from) : nullptr;
    return at ? size_t(static_cast<const uint8_t*>(at) - text) + 1 : 0;
}

} // namespace

void writeLargeHead(const uint8_t* text, TextPosition length, const uint8_t colours[3], uint8_t* head) {
    const size_t end = length - 1; // the trailing blank is no part of a line
    size_t body = 0;               // 0-based offset of the body's first byte
    if (isHeaderFlag(text[0])) {
        body = afterLineEnd(text, 0, end);
        if (body == 0) body = end;
    }
    LineNumber lineCount = 0;
    for (size_t p = afterLineEnd(text, body, end); p != 0; p = afterLineEnd(text, p, end)) lineCount++;
    // 7000 lines would need 7001 entries at shift 0, so they get shift 1 and use 3501.
    uint8_t shift = 0;
    while (largeIndexEntriesUsed(lineCount, shift) > kLargeIndexEntries) shift++;

    std::memset(head, 0, kLargeHeadSize);
    std::memcpy(head, kLargeMarker, sizeof kLargeMarker);
    putLe32(head + 8, length);
    putLe32(head + 12, lineCount);
    head[16] = shift;
    for (int k = 0; k < 3; k++) head[17 + k] = colours[k];
    // Entry j: where line j * 2^shift + 1 begins, the line after the last
    // included (lastPos + 1, the trailing blank).
    size_t p = body;
    for (LineNumber line = 0;; line++) {
        if ((line & ((LineNumber(1) << shift) - 1)) == 0) putLe32(head + 20 + 4 * (line >> shift), TextPosition(p + 1));
        // Leaves only after the store above, so the line after the last gets its entry when it
        // opens a block.
        if (line == lineCount) break;
        p = afterLineEnd(text, p, end);
    }
}
