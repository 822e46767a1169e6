// Drawing the document on rows 2 to screenRows - 1. Every character goes
// straight into video memory; styles carry over rows within one drawing.
#include "viewer/page.h"

#include "document/control_codes.h"
#include "platform/pc.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/screen.h"

namespace {


// Passes over a link marker and the digits of its target line.
void skipLinkMark(ViewerState& s) {
    s.pos++;
    while (s.pos < s.lastPos && isDigit(s.text[s.pos])) s.pos++;
}

void writeOne(ViewerState& s, uint8_t row, uint8_t ch) {
    const bool lit = s.pos - s.litFrom < s.litTo - s.litFrom;
    writeAt(uint8_t(s.column), row, lit ? kSelectedAttr : curAttr, PString::of(ch));
}

} // namespace

void drawLine(ViewerState& s, uint8_t row) {
    s.column = 1;
    s.selected = 0;
    if (row == 2) curAttr = textAttr;
    if (s.lineNo + 1 > s.lineCount && s.lastKey != scan::Up) {
        writeAt(1, row, curAttr, repeatChar(' ', 80));
        s.lineNo++;
        return;
    }
    while (s.pos < s.lastPos && s.text[s.pos] != LineEnd && s.column <= 80) {
        uint8_t ch = s.text[s.pos];
        if (ch == Tab) {
            // A tab that would cross column 80 is cut there: no row is ever left.
            uint8_t room = uint8_t(81 - s.column);
            writeAt(uint8_t(s.column), row, curAttr, repeatChar(' ', room < 8 ? room : 8));
            s.pos++;
            s.column += 8;
        } else if (ch == LinkMark) {
            skipLinkMark(s);
        } else if (isStyleCode(ch)) {
            s.pos++;
            curAttr = isStyleOn(ch) ? styleAttr : textAttr;
        } else {
            writeOne(s, row, ch);
            s.pos++;
            s.column++;
        }
    }
    if (s.column <= 80) writeAt(uint8_t(s.column), row, curAttr, repeatChar(' ', uint8_t(81 - s.column)));
    // A line wider than 80 columns: the rest is not shown, but its style
    // codes still count, so what follows is drawn as on a wider screen.
    while (s.pos < s.lastPos && s.text[s.pos] != LineEnd) {
        uint8_t ch = s.text[s.pos];
        if (ch == LinkMark) {
            skipLinkMark(s);
            continue;
        }
        if (isStyleCode(ch)) curAttr = isStyleOn(ch) ? styleAttr : textAttr;
        s.pos++;
    }
    // Past the LineEnd, never past the text: a large record's line count is
    // its creator's word, and a damaged one may count lines the text lacks.
    if (s.pos <= s.lastPos) s.pos++;
    s.lineNo++;
}

void drawPage(ViewerState& s) {
    for (uint8_t row = 2; row <= screenRows - 1; row++) drawLine(s, row);
}

void scrollText(ViewerState&, bool back) {
    setWindow(1, 2, 80, uint8_t(screenRows - 1));
    gotoXY(1, 1);
    if (back) insertLine();
    else deleteLine();
    setWindow(1, 1, 80, screenRows);
}
