// Links. A link is a LinkMark and the decimal digits of its target line;
// a menu item is a digit label, any style codes, then a link. The main
// menu is the line that holds the document's first recorded link.
#include "search/links.h"

#include "document/control_codes.h"
#include "document/large_record.h"
#include "document/line_index.h"
#include "document/pstring.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "search/history.h"
#include "viewer/page.h"
#include "viewer/status_line.h"

namespace {

constexpr uint8_t kBell = 7;

uint16_t textRows() { return uint16_t(screenRows - 2); }

} // namespace

bool linksPresent() { return linkCount > 0; }

void followLink(ViewerState& s, TextPosition markerPos) {
    // The whole run of digits is passed over; only those that count are read.
    const unsigned counted = linkTargetDigits(s.largeText, s.lineCount);
    PString number;
    TextPosition p = markerPos + 1;
    while (p <= s.lastPos && isDigit(s.text[p])) {
        if (number.length < counted) number.append(s.text[p]);
        p++;
    }
    goToLine(s, number);
}

void litLinkWords(ViewerState& s, TextPosition mark) {
    TextPosition p = mark + 1;
    while (p < s.lastPos && isDigit(s.text[p])) p++;
    if (isStyleOn(s.text[p])) p++;
    s.litFrom = p;
    while (p < s.lastPos && s.text[p] != LineEnd && s.text[p] != LinkMark && !isStyleCode(s.text[p])) p++;
    s.litTo = p;
}

void goToLine(ViewerState& s, const PString& number) {
    uint32_t target = 0;
    bool digits = number.length > 0;
    for (unsigned k = 1; k <= number.length; k++) {
        if (!isDigit(number.at(k))) digits = false;
        target = target * 10 + uint32_t(number.at(k) - '0');
    }

    if (!digits || target == 0 || target > s.lineCount) {
        writeChar(kBell);
        showMessage(s, PString("Invalid line number"));
        return;
    }
    rememberPlace(s);
    // The target goes on the top text row; near the end of the document the
    // rows below the last line stay blank rather than the page moving back.
    s.linesOnPage = target;
    s.lineNo = target - 1;
    s.pos = lineStartOf(s, target);
    drawPage(s);
}

void menuPick(ViewerState& s, uint8_t digit) {
    const uint16_t r = textRows();
    // After any page is drawn lineNo is at least R; the top row shows line
    // lineNo - R + 1. A page with no line of the document on it has no items.
    const LineNumber top = s.lineNo >= r ? s.lineNo - r + 1 : 1;
    if (top > s.lineCount) return;

    // Exactly the lines on screen are read, from the top row's line to the
    // line end of the bottom row's line. Hidden text is read too: a digit
    // inside a target number is a label when a LinkMark follows it.
    TextPosition q = lineStartOf(s, top);
    uint16_t lineEnds = 0;
    while (q <= s.lastPos && lineEnds < r) {
        uint8_t ch = s.text[q];
        if (ch == digit) {
            q++;
            while (q <= s.lastPos && isStyleCode(s.text[q])) q++;
            if (q <= s.lastPos && s.text[q] == LinkMark) {
                followLink(s, q);
                return;
            }
            continue; // the character after the label is examined like any other
        }
        if (ch == LineEnd) lineEnds++;
        q++;
    }
}

void mainMenuPick(ViewerState& s, uint8_t n) {
    if (!linksPresent()) return;
    if (n >= 1) {
        if (n <= linkCount) followLink(s, s.linkPos[n]);
        return;
    }
    rememberPlace(s);
    // i: the first line that starts at or after the main menu's first link
    // marker, that is the line after the main menu (or the main menu itself
    // when the marker is its first character). lineStart[lineCount + 1] lies
    // past every recorded marker, so i ends at lineCount + 1 at most.
    LineNumber i = 1;
    while (i <= s.lineCount && lineStartOf(s, i) < s.linkPos[1]) i++;
    // The page begins with line i - 8, or line 1, so that a main menu on
    // line 8 or later stands on row 9. This holds for a main menu on the
    // document's last line, or on the last line but one after its first
    // character, as well (i = lineCount + 1 or lineCount): the page begins
    // with line i - 8 there too and the rows past the end are blank.
    if (i < 9) {
        s.lineNo = 0;
        s.pos = lineStartOf(s, 1);
    } else {
        s.lineNo = i - 9;
        s.pos = lineStartOf(s, s.lineNo + 1);
    }
    drawPage(s);
}
