// The contents window takes the text rows and the bottom row; the title
// stays. Its entries are drawn as the page draws a line, the chosen one's
// words in the highlight; when it closes the page is drawn again.
#include "search/contents.h"

#include "document/control_codes.h"
#include "document/line_index.h"
#include "platform/pc.h"
#include "screen/colours.h"
#include "screen/screen.h"
#include "search/hypertext.h"
#include "search/links.h"
#include "viewer/page.h"
#include "viewer/read_key.h"
#include "viewer/status_line.h"

namespace {

// The keys of the window and those a document with links adds.
const char* const kContentsBar =
    " Contents: \x18\x19 Enter Esc   Links: Tab Shift-Tab Enter   Back: Bksp   Line: G ";

// The entry after the one at p.
TextPosition nextEntry(const ViewerState& s, TextPosition p) {
    while (p < s.textEnd && s.text[p] != LineEnd) p++;
    return p + 1;
}

} // namespace

TextPosition contentsList(const ViewerState& s) {
    const TextPosition p = s.lastPos + 2; // past the final LineEnd and blank
    return !s.largeText && p < s.textEnd && s.text[p] == LinkMark && s.text[p + 1] == LinkMark ? p + 1 : 0;
}

void showContents(ViewerState& s) {
    const TextPosition list = contentsList(s);
    if (!list) return;
    const LineNumber lineNo = s.lineNo, lineCount = s.lineCount;
    const TextPosition lastPos = s.lastPos;
    writeAt(1, screenRows, barAttr, PString(kContentsBar));
    // The entries are drawn as lines of a document of their own: one line
    // for each entry, then blank rows.
    s.lastPos = s.textEnd;
    s.lineCount = 0;
    for (TextPosition p = list; s.text[p] == LinkMark; p = nextEntry(s, p)) s.lineCount++;
    LineNumber chosen = 0, first = 0;
    TextPosition mark = list;
    for (;;) {
        const LineNumber r = LineNumber(screenRows - 2);
        if (chosen < first) first = chosen;
        if (chosen >= first + r) first = chosen - r + 1;
        mark = list;
        for (LineNumber k = 0; k < chosen; k++) mark = nextEntry(s, mark);
        litLinkWords(s, mark);
        s.pos = list;
        for (LineNumber k = 0; k < first; k++) s.pos = nextEntry(s, s.pos);
        s.lineNo = first;
        drawPage(s);
        s.litFrom = s.litTo = 0;
        const uint8_t key = readKey();
        if (!extendedKey && (key == keyChar::Enter || key == keyChar::Esc)) {
            s.lastPos = lastPos;
            s.lineCount = lineCount;
            s.lineNo = lineNo - r;
            s.pos = lineStartOf(s, s.lineNo + 1);
            drawPage(s);
            showKeyBar(s);
            if (key == keyChar::Enter) followLink(s, mark);
            return;
        }
        if (extendedKey && key == scan::Up && chosen > 0) chosen--;
        if (extendedKey && key == scan::Down && chosen + 1u < s.lineCount) chosen++;
    }
}
