// The search is one forward pass over the body that never backs up: a
// partial match that breaks off starts again at the next character, style
// codes are passed over inside a match, and a link marker with its target
// digits never matches. Letters compare without their case, the accented
// ones of the PC's character set too.
#include "search/find.h"

#include <cstring>

#include "document/control_codes.h"
#include "document/line_index.h"
#include "screen/screen.h"
#include "viewer/input_field.h"
#include "viewer/page.h"
#include "viewer/status_line.h"

FindVars findVars;

namespace {

void askFindText(ViewerState&) {
    writeAt(1, screenRows, makeAttr(14, 1), PString("Find: "));
    PString typed = inputField(7, screenRows, findText, kFindTextMax, fieldStatus, FieldChars::Letters);
    if (typed.length > kFindTextMax) typed.length = kFindTextMax;
    findText = typed;
}

// Passes over the target digits that follow the link marker at scanPos,
// never beyond lastPos; scanPos ends on the last of them (or the marker).
void skipLinkDigits(ViewerState& s) {
    while (s.scanPos < s.lastPos && isDigit(s.text[s.scanPos + 1])) s.scanPos++;
}

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

bool holdsByte(uint64_t word, uint8_t c) {
    const uint64_t x = word ^ (kOnes * c);
    return ((x - kOnes) & ~x & kHighs) != 0;
}

// The first position from p to lastPos whose byte can change a scan that
// stands at the start of a match: the first character in either case, or a
// link marker; lastPos + 1 when there is none. Eight bytes a step, so that
// a text of many megabytes is passed over in a few milliseconds.
TextPosition nextCandidate(const ViewerState& s, TextPosition p, uint8_t a, uint8_t b) {
    const uint8_t* at = &s.text.bytes[p - 1];
    const uint8_t* end = &s.text.bytes[s.lastPos];
    while (end - at >= 8) {
        uint64_t word;
        std::memcpy(&word, at, 8);
        if (holdsByte(word, a) || holdsByte(word, b) || holdsByte(word, LinkMark)) break;
        at += 8;
    }
    while (at < end && *at != a && *at != b && *at != LinkMark) at++;
    return p + TextPosition(at - &s.text.bytes[p - 1]);
}

} // namespace

void scanForMatch(ViewerState& s) {
    const uint8_t first = findUpper.at(1);
    // The small letter whose find case is `first`, for the look-ahead.
    uint8_t firstLower = first;
    for (int c = 0; c < 256; c++)
        if (c != first && findCase(uint8_t(c)) == first) firstLower = uint8_t(c);
    for (; s.scanPos <= s.lastPos; s.scanPos++) {
        if (s.matchIndex == 1) {
            s.scanPos = nextCandidate(s, s.scanPos, first, firstLower);
            if (s.scanPos > s.lastPos) break;
        }
        uint8_t c = s.text[s.scanPos];
        if (c == LinkMark) {
            s.matchIndex = 1;
            skipLinkDigits(s);
        } else if (findCase(c) == findUpper.at(s.matchIndex)) {
            s.matchIndex++;
            if (s.matchIndex > s.findLength) {
                s.searching = false;
                return;
            }
        } else if (!isStyleCode(c)) {
            s.matchIndex = 1;
        }
    }
}

void findCommand(ViewerState& s, bool repeat) {
    if (!repeat) {
        askFindText(s);
        showKeyBar(s);
    }
    if (findText.length == 0 || fieldStatus == 0) return;

    s.findLength = findText.length;
    findUpper = findText;
    for (unsigned i = 1; i <= findUpper.length; i++) findUpper.at(i) = findCase(findUpper.at(i));

    s.matchIndex = 1;
    // A repeat before any successful search starts from the top, as F does.
    s.scanPos = repeat && s.matchPos != 0 ? s.matchPos + 1 : s.bodyStart;
    s.searching = true;
    writeAt(1, screenRows, makeAttr(15, 1), PString("Searching . . . "));
    scanForMatch(s);

    showKeyBar(s);
    showStatus(s);
    if (s.searching) {
        showMessage(s, PString("    NOT FOUND  "));
        return;
    }

    s.matchPos = s.scanPos;
    const LineNumber m = lineHolding(s, s.matchPos);
    s.linesOnPage = m;
    s.lineNo = m < 11 ? 0 : m - 11;
    s.pos = lineStartOf(s, s.lineNo + 1);
    drawPage(s);
    showStatus(s);
    highlightMatch(s, colourCapable() ? makeAttr(10, 1) : makeAttr(0, 7));
}

void highlightMatch(ViewerState& s, uint8_t attr) {
    const LineNumber m = s.linesOnPage;

    TextPosition p = s.matchPos;
    for (uint8_t count = 0; count < s.findLength; p--) {
        if (!isStyleCode(s.text[p])) count++;
    }
    const TextPosition first = p + 1;

    // The column the page drawing gave the first character.
    unsigned tabs = 0, styles = 0, hidden = 0;
    const TextPosition lineBegins = lineStartOf(s, m);
    for (TextPosition q = lineBegins; q < first; q++) {
        uint8_t c = s.text[q];
        if (c == Tab) {
            tabs++;
        } else if (isStyleCode(c)) {
            styles++;
        } else if (c == LinkMark) {
            hidden++;
            while (q < s.lastPos && isDigit(s.text[q + 1])) {
                q++;
                hidden++;
            }
        }
    }
    unsigned column = (first - lineBegins + 1) + 7 * tabs - styles - hidden;
    // The row of line m on the page as drawn: drawPage has moved lineNo on by
    // one for each text row, so the page's top line is lineNo - rows + 1.
    const LineNumber lineAboveTop = s.lineNo - LineNumber(screenRows - 2);
    const uint8_t row = uint8_t(m - lineAboveTop + 1);

    // A highlight in the colour the match already has would show nothing
    // (the document's own colours give text and highlight the same one):
    // then the whole match takes the monochrome highlight.
    uint8_t count = 0;
    for (unsigned c = column; count < s.findLength && c <= 80; c++, count++)
        if (attrAt(uint8_t(c), row) == attr) attr = makeAttr(0, 7);

    // The page shows 80 columns of a line; what lies beyond is not on screen.
    count = 0;
    for (TextPosition q = first; count < s.findLength; q++) {
        uint8_t c = s.text[q];
        if (isStyleCode(c)) continue;
        if (column <= 80) {
            writeAt(uint8_t(column), row, attr, PString::of(c));
        }
        column++;
        count++;
    }
}
