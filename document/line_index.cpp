// The index build. A record that is not well-formed is read as far as it is
// sound and no further: its length is taken as 2..10000, a header flag with
// no line end makes the whole text the header, and a text of more than
// 6998 lines ends after line 6998. Nothing outside the text or the tables
// is ever read or written.
#include "document/line_index.h"

#include "document/control_codes.h"

DocumentVars documentVars;

void buildLineIndex(ViewerState& s, uint16_t textLength) {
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
                s.lastPos = uint16_t(s.lineStart[s.lineNo] - 1);
                break;
            }
            s.lineNo++;
            s.lineStart[s.lineNo] = uint16_t(s.scanPos + 1);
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
            s.lineStart[s.lineNo] = uint16_t(s.lineStart[s.lineNo - 1] + 1);
        } else {
            s.lastPos = uint16_t(s.lineStart[s.lineNo] - 1);
        }
    }
    s.lineCount = uint16_t(s.lineNo - 1);
}
