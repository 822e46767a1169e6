// The index build. A record that is not well-formed is read as far as it is
// sound and no further: its length is taken as 2..10000, a header flag with
// no line end makes the whole text the header, and a text of more than
// 6998 lines ends after line 6998. Nothing outside the text or the tables
// is ever read or written.
#include "document/line_index.h"


#include "document/control_codes.h"
#include "document/large_record.h"

DocumentVars documentVars;

void buildLineIndex(ViewerState& s, TextPosition textLength) {
    s.textEnd = kTextSize;
    if (textLength < 2) textLength = 2;
    if (textLength > kTextSize) textLength = kTextSize;

    s.lastPos = textLength;
    s.bodyStart = 1;
    if (isHeaderFlag(s.text[1])) {
        // With no LineEnd the header runs to the last position drawing
        // considers, and the (empty) body starts just after it, inside the text.
        while (s.bodyStart < textLength - 1 && s.text[s.bodyStart] != LineEnd) s.bodyStart++;
        s.bodyStart++;
        fileAllowed = s.text[1] == HeaderPrintFile;
        printAllowed = s.text[1] == HeaderPrintOnly;
    }
    s.pos = s.bodyStart;
    s.lastPos--;

    s.lineNo = 1;
    s.lineStart[1] = s.bodyStart;
    for (s.scanPos = s.bodyStart; s.scanPos <= s.lastPos; s.scanPos++) {
        uint8_t ch = s.text[s.scanPos];
        if (ch == LineEnd) {
            if (s.lineNo > kMaxLines) { // this line is beyond what the tables hold
                s.lastPos = s.lineStart[s.lineNo] - 1;
                break;
            }
            s.lineNo++;
            s.lineStart[s.lineNo] = s.scanPos + 1;
        } else if (s.lineNo < 100 && ch == LinkMark && linkCount < kLinkSlots) {
            linkCount++;
            s.linkPos[linkCount] = s.scanPos;
        }
    }
    s.lineStart[s.lineNo + 1] = 0xFFF0;
    // An unterminated last line counts as a line; a text that is all header has none.
    if (s.bodyStart <= s.lastPos && s.text[s.lastPos] != LineEnd) {
        if (s.lineNo <= kMaxLines) {
            s.lineNo++;
            s.lineStart[s.lineNo] = s.lineStart[s.lineNo - 1] + 1;
        } else {
            s.lastPos = s.lineStart[s.lineNo] - 1;
        }
    }
    s.lineCount = s.lineNo - 1;
}

namespace {

// The position after the LineEnd that ends the line starting at p, or
// lastPos + 1 when none does: never beyond lastPos. A plain loop: the lines
// a lookup passes are a few kilobytes, and the page has no memchr to carry.
TextPosition nextLineStart(const ViewerState& s, TextPosition p) {
    while (p <= s.lastPos && s.text[p] != LineEnd) p++;
    return p <= s.lastPos ? p + 1 : s.lastPos + 1;
}

} // namespace

void buildLargeLineIndex(ViewerState& s, const uint8_t* record, size_t size) {
    const LargeRecordFigures f = largeFigures(record);
    s.largeText = true;
    s.indexShift = f.indexShift;
    s.textEnd = TextPosition(size - kLargeHeadSize);
    s.lastPos = f.textLength - 1;
    s.bodyStart = 1;
    if (isHeaderFlag(s.text[1])) {
        s.bodyStart = nextLineStart(s, 1);
        fileAllowed = s.text[1] == HeaderPrintFile;
        printAllowed = s.text[1] == HeaderPrintOnly;
    }
    s.pos = s.bodyStart;
    s.lineCount = f.lineCount;
    const size_t used = size_t(largeIndexEntriesUsed(f.lineCount, f.indexShift));
    for (size_t j = 0; j < used; j++) s.lineStart[j + 1] = largeIndexEntry(record, j);

    // The links Alt-1..Alt-9 reach: the first nine markers of lines 1 to 99,
    // so only those lines are read.
    s.lineNo = 1;
    for (s.scanPos = s.bodyStart; s.scanPos <= s.lastPos && s.lineNo < 100; s.scanPos++) {
        const uint8_t ch = s.text[s.scanPos];
        if (ch == LineEnd) s.lineNo++;
        else if (ch == LinkMark && linkCount < kLinkSlots) s.linkPos[++linkCount] = s.scanPos;
    }
}

TextPosition lineStartOf(const ViewerState& s, LineNumber n) {
    if (!s.largeText) return n <= kLineStarts ? s.lineStart[n] : 0xFFF0;
    if (n < 1) n = 1;
    if (n > s.lineCount + 1) return s.lastPos + 1;
    const LineNumber block = (n - 1) >> s.indexShift;
    TextPosition p = s.lineStart[block + 1];
    // Past the text's end every line starts where it ends.
    for (LineNumber left = (n - 1) - (block << s.indexShift); left > 0 && p <= s.lastPos; left--) p = nextLineStart(s, p);
    return p;
}

LineNumber lineHolding(const ViewerState& s, TextPosition p) {
    if (!s.largeText) {
        LineNumber low = 1, high = s.lineCount;
        while (low < high) {
            LineNumber mid = low + (high - low + 1) / 2;
            if (s.lineStart[mid] <= p) low = mid;
            else high = mid - 1;
        }
        return low;
    }
    // The last block that starts at or before p, then its lines one by one.
    LineNumber low = 1, high = LineNumber(largeIndexEntriesUsed(s.lineCount, s.indexShift));
    while (low < high) {
        LineNumber mid = low + (high - low + 1) / 2;
        if (s.lineStart[mid] <= p) low = mid;
        else high = mid - 1;
    }
    LineNumber line = ((low - 1) << s.indexShift) + 1;
    TextPosition start = s.lineStart[low];
    for (;;) {
        if (line >= s.lineCount) return s.lineCount < 1 ? 1 : s.lineCount;
        TextPosition next = nextLineStart(s, start);
        if (next > p) return line;
        start = next;
        line++;
    }
}
