// The large record: the record of a text that does not fit the standard one
// (more than 10000 bytes or 6998 lines). The same parts, wider: its own
// marker, the text's length and line count, three colour bytes, a sparse
// line index that the creator writes, then the text. Stored format, offsets
// from its first byte, numbers little-endian:
//
//   0      8      marker "\x07RAVLARG", never seen in a standard record
//   8      4      textLength, as in the standard record (2..kLargeTextMax)
//   12     4      lineCount: body lines, the LineEnds after the header line
//   16     1      indexShift k: entry j is where line j * 2^k + 1 begins
//   17     3      barColour, textColour, styleColour
//   20     28000  7000 entries of 4 bytes; (lineCount >> k) + 1 are in use,
//                 k the least for which they fit; the rest are 0
//   28020  ...    the text, textLength bytes
//   ...    ...    optionally the list of the text's named anchors, as the
//                 creator writes it (ravelin/contents_list.h)
//
// Drawing, find, print and the index stop at the text's textLength bytes:
// what follows is the creator's, and more may be added there without
// changing any viewer. Only the contents window reads the anchors' list
// there, within the record's size.
// The index is why start-up touches nothing proportional to the text: the
// viewer copies the 7000 entries into its lineStart table (the same fixed
// table a standard record fills), and the start of any line is its block's
// entry and a forward scan of fewer than 2^k lines.
//
// A program whose text needs this record carries a stub in its standard
// record slot: textLength 0xFFFF, which no standard record has, and at the
// start of the text kLargeStubMagic, then the offset and the length (8
// bytes each) of the large record in the program's own file, appended after
// the image. A page carries the large record itself in its record block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/document_image.h"
#include "document/text_position.h"

constexpr char kLargeMarker[8] = {7, 'R', 'A', 'V', 'L', 'A', 'R', 'G'};
constexpr size_t kLargeIndexEntries = 7000;
constexpr size_t kLargeHeadSize = 20 + 4 * kLargeIndexEntries;
constexpr TextPosition kLargeTextMax = TextPosition(32) << 20;

constexpr uint16_t kLargeStubLength = 0xFFFF;
constexpr char kLargeStubMagic[16] = {'R', 'A', 'V', 'E', 'L', 'I', 'N', '-', 'L', 'A', 'R', 'G', 'E', 0, 0, 1};

inline uint32_t readLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t readLe64(const uint8_t* p) { return readLe32(p) | uint64_t(readLe32(p + 4)) << 32; }

// The entries of the index a large record of `lineCount` body lines uses
// at `shift`: one per block of 2^shift lines and one for the line after the
// last. They fit when they are at most kLargeIndexEntries; the creator
// takes the least shift for which they do, the viewer copies that many.
constexpr uint64_t largeIndexEntriesUsed(LineNumber lineCount, uint8_t shift) {
    return (uint64_t(lineCount) >> shift) + 1;
}

// The digits of a link that count: the first five, or in a large record as
// many as its line count has, so that every line can be reached.
constexpr unsigned kLinkTargetDigits = 5;
constexpr unsigned linkTargetDigits(bool large, LineNumber lineCount) {
    unsigned digits = 1;
    for (LineNumber n = large ? lineCount : 0; n >= 10; n /= 10) digits++;
    return digits > kLinkTargetDigits ? digits : kLinkTargetDigits;
}

struct LargeRecordFigures {
    TextPosition textLength;
    LineNumber lineCount;
    uint8_t indexShift;
    uint8_t colours[3];
};

inline LargeRecordFigures largeFigures(const uint8_t* record) {
    return LargeRecordFigures{readLe32(record + 8), readLe32(record + 12), record[16],
                              {record[17], record[18], record[19]}};
}
inline TextPosition largeIndexEntry(const uint8_t* record, size_t j) { return readLe32(record + 20 + 4 * j); }
inline const uint8_t* largeText(const uint8_t* record) { return record + kLargeHeadSize; }

// Whether a standard record slot holds the stub of a large record, and where
// that record lies in the program's file.
bool isLargeStub(const DocumentImage& slot);
void largeStubPlace(const DocumentImage& slot, uint64_t& offset, uint64_t& length);

// Checks what can be checked of a large record of `size` bytes without
// reading its text: the marker, the figures, the index (non-decreasing, in
// the text, the first entry the body's start) and the final LineEnd and
// blank. Null when sound, else why not. Every read of the text is bounded by
// its length whatever the index says, so a record that passes cannot lead
// the viewer outside it.
const char* largeRecordFault(const uint8_t* record, size_t size);
// The same as a code, for a reader that says no more than that the record is
// damaged (the page): it carries none of the words.
enum class LargeFault : uint8_t {
    None, Marker, Length, CutShort, NoFinalLineEnd, IndexDoesNotFit, IndexNotAtBody, IndexDamaged
};
LargeFault largeRecordCheck(const uint8_t* record, size_t size);

// Writes the head of the large record of `text` (`length` bytes, 2 to
// kLargeTextMax, ending in a LineEnd and a blank) into `head`
// (kLargeHeadSize bytes): the marker, the figures, the colours and the
// sparse index, with the least shift whose entries fit the table. The
// record is the head followed by the text.
void writeLargeHead(const uint8_t* text, TextPosition length, const uint8_t colours[3], uint8_t* head);

// The large record the running program shows, or null for the standard
// record documentRecord, and its size, the creator's list after the text
// included; set once before the main procedure.
extern const uint8_t* largeRecord;
extern size_t largeRecordSize;

// The colours of the record shown: bar, text, style.
inline const uint8_t* documentColours() {
    return largeRecord ? largeRecord + 17 : &documentRecord->barColour;
}
