// Links reached from the keyboard, and the keys of the way back. A selection
// lasts as long as the page it was made on: any text row drawn since ends it.
#include "search/hypertext.h"

#include <cstring>

#include "document/control_codes.h"
#include "document/line_index.h"
#include "platform/pc.h"
#include "screen/screen.h"
#include "search/contents.h"
#include "search/history.h"
#include "search/links.h"
#include "viewer/input_field.h"
#include "viewer/page.h"
#include "viewer/read_key.h"
#include "viewer/status_line.h"

HypertextVars hypertextVars;

namespace {

HypertextVars& h = hypertextVars;

constexpr uint8_t kGoToDigits = 8;
constexpr uint8_t kAltLeft = 0x9B, kAltRight = 0x9D; // scan codes

LineNumber textRows() { return LineNumber(screenRows - 2); }

// The first LinkMark of the body from p on, a step of +1 or -1 at a time;
// 0 when there is none.
TextPosition findMark(const ViewerState& s, TextPosition p, int step) {
    for (; p >= s.bodyStart && p <= s.lastPos; p += TextPosition(step))
        if (s.text[p] == LinkMark) return p;
    return 0;
}

bool hasHypertext(const ViewerState& s) {
    if (!h.known) h.known = findMark(s, s.bodyStart, 1) || contentsList(s) ? 1 : 2;
    return h.known == 1;
}

// Shows the page that holds `mark` (the one shown, or the next ones a page
// step each way) and draws the link's words in the highlight.
void select(ViewerState& s, TextPosition mark) {
    const LineNumber r = textRows(), line = lineHolding(s, mark);
    LineNumber top = topLineShown(s);
    if (line < top || line > top + r - 1) {
        while (line < top) top = top > r - 1 ? top - (r - 1) : 1;
        while (line > top + r - 1) top += r - 1;
        // Paging on ends at the last full page, as PgDn does.
        if (top + r - 1 > s.lineCount && s.lineCount >= r) top = s.lineCount - r + 1;
    }

    litLinkWords(s, mark);
    showFromLine(s, top); // drawn afresh: no other link stays highlighted
    s.litFrom = s.litTo = 0;
    s.selected = mark;
}

// From the link chosen, or from the first or last character on the screen.
void selectNext(ViewerState& s, int step, bool chosen) {
    TextPosition from = s.selected + TextPosition(step);
    if (!chosen) {
        LineNumber line = topLineShown(s);
        if (step < 0) {
            line += textRows();
            if (line > s.lineCount + 1) line = s.lineCount + 1;
        }
        from = lineStartOf(s, line) - (step < 0);
    }
    if (TextPosition mark = findMark(s, from, step)) select(s, mark);
}


void askLine(ViewerState& s) {
    writeAt(1, screenRows, makeAttr(14, 1), PString("Go to line: "));
    uint16_t status = 0; // the find's fieldStatus stays the find's
    static const PString none{};
    PString typed = inputField(13, screenRows, none, kGoToDigits, status);
    showKeyBar(s);
    if (status && typed.length) goToLine(s, typed);
}

} // namespace

void hypertextKey(ViewerState& s) {
    const uint8_t key = s.lastKey;
    if (!hasHypertext(s)) return;
    const bool chosen = s.selected;
    if (extendedKey) {
        if (key == scan::Tab) selectNext(s, -1, chosen); // Shift-Tab
        else if (key == kAltLeft || key == kAltRight) goBack(s, key == kAltRight);
    } else if (key == keyChar::Tab) {
        selectNext(s, 1, chosen);
    } else if (key == keyChar::Enter) {
        if (chosen) followLink(s, s.selected);
    } else if (key == keyChar::Backspace) {
        goBack(s, false);
    } else if (key == 'G') {
        askLine(s);
    } else if (key == 'C') {
        showContents(s);
    }
}
