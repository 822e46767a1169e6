// The window takes the text rows and the bottom row; the title stays. The
// entries are drawn as the page draws lines: the list is shown as a
// document of its own, one line an entry, the chosen one's words in the
// highlight. Nothing is saved: closing draws the page again from the text.
#include "search/contents.h"

#include "document/control_codes.h"
#include "platform/pc.h"
#include "screen/colours.h"
#include "screen/screen.h"
#include "search/history.h"
#include "search/links.h"
#include "viewer/page.h"
#include "viewer/read_key.h"
#include "viewer/status_line.h"

namespace {

// The window's keys, then those a document with links or anchors adds.
const char* const kContentsBar =
    " \x18/\x19, Enter, Esc \xb3 Links: Tab, Shift-Tab, Enter \xb3 Back: Bksp, Alt-\x1b/\x1a \xb3 Line: G ";

// Entry n (1-based) of the list at `list`, or the text's end when the
// list ends sooner.
TextPosition entryAt(const ViewerState& s, TextPosition list, LineNumber n) {
    TextPosition p = list;
    while (--n && p < s.textEnd) {
        while (p < s.textEnd && s.text[p] != LineEnd) p++;
        p++;
    }
    return p < s.textEnd ? p : s.textEnd;
}

} // namespace

TextPosition contentsList(const ViewerState& s) {
    const TextPosition p = s.lastPos + 2; // past the final LineEnd and blank
    return p + 1 < s.textEnd && s.text[p] == LinkMark && s.text[p + 1] == LinkMark ? p + 1 : 0;
}

void showContents(ViewerState& s) {
    const TextPosition list = contentsList(s);
    if (!list) return;
    const LineNumber lineCount = s.lineCount, top = topLineShown(s);
    const TextPosition lastPos = s.lastPos;
    LineNumber entries = 0, chosen = 1, first = 0;
    for (TextPosition p = list; p < s.textEnd && s.text[p] == LinkMark; p = entryAt(s, p, 2)) entries++;
    writeAt(1, screenRows, barAttr, PString(kContentsBar));
    // The list is read as a text of its own, up to the record's last byte
    // but one, where a text's last LineEnd can stand at most.
    s.lastPos = s.textEnd - 1;
    s.lineCount = entries;
    TextPosition mark;
    uint8_t key;
    for (;;) {
        const LineNumber rows = LineNumber(screenRows - 2);
        if (chosen <= first) first = chosen - 1;
        if (chosen > first + rows) first = chosen - rows;
        mark = entryAt(s, list, chosen);
        litLinkWords(s, mark);
        s.pos = entryAt(s, list, first + 1);
        s.lineNo = first;
        drawPage(s);
        key = readKey();
        if (!extendedKey && (key == keyChar::Enter || key == keyChar::Esc)) break;
        if (extendedKey && key == scan::Up && chosen > 1) chosen--;
        if (extendedKey && key == scan::Down && chosen < entries) chosen++;
    }
    s.litFrom = s.litTo = 0;
    s.lineCount = lineCount;
    s.lastPos = lastPos;
    showFromLine(s, top);
    showKeyBar(s);
    if (key != keyChar::Enter) return;
    // The entry's digits lie past the text, where followLink reads none.
    PString number;
    for (TextPosition p = mark + 1; p < s.textEnd && isDigit(s.text[p]) && number.length < 9; p++)
        number.append(s.text[p]);
    goToLine(s, number);
}
