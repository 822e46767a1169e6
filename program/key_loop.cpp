// The main procedure. It prepares the display and colours, builds the line
// index, draws the first screen and runs the key loop until Esc.
#include "program/key_loop.h"

#include <new>

#include "document/control_codes.h"
#include "document/large_record.h"
#include "document/line_index.h"
#include "platform/pc.h"
#include "print/print_command.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "search/find.h"
#include "search/hypertext.h"
#include "search/links.h"
#include "viewer/help.h"
#include "viewer/input_field.h"
#include "viewer/page.h"
#include "viewer/read_key.h"
#include "viewer/status_line.h"

ViewerState viewerState;
LineNumber* keptTopLine = nullptr;

namespace {

// The key loop upper-cases extended codes too: Alt-1 to Alt-3 (0x78 to 0x7A,
// the codes of 'x' to 'z') reach the dispatch as 0x58 to 0x5A, and
// Ctrl-PgDn (0x76, 'v') as 0x56.
constexpr uint8_t kCaseStep = 'x' - 'X';
constexpr uint8_t kAlt1Upper = scan::Alt1 - kCaseStep;
constexpr uint8_t kCtrlPgDnUpper = scan::CtrlPgDn - kCaseStep;

uint8_t textRows() { return uint8_t(screenRows - 2); }

void lineForward(ViewerState& s) {
    if (s.lineNo >= s.lineCount) return;
    scrollText(s, false);
    s.pos = lineStartOf(s, s.lineNo + 1);
    drawLine(s, uint8_t(screenRows - 1));
}

void lineBack(ViewerState& s) {
    const uint16_t r = textRows();
    if (s.lineNo <= r) return;
    scrollText(s, true);
    s.pos = lineStartOf(s, s.lineNo - r);
    s.lineNo = s.lineNo - 2;
    drawLine(s, 2);
}

void pageForward(ViewerState& s) {
    const uint16_t r = textRows();
    if (s.lineNo >= s.lineCount) return;
    if (s.lineNo + r - 1 > s.lineCount) {
        s.lineNo = s.lineCount - r;
        s.pos = lineStartOf(s, s.lineNo + 1);
    } else {
        s.pos = lineStartOf(s, s.lineNo);
        s.lineNo = s.lineNo - 1;
    }
    drawPage(s);
}

void pageBack(ViewerState& s) {
    const uint16_t r = textRows();
    if (s.lineNo > LineNumber(2 * r - 1)) {
        s.lineNo = s.lineNo - (2 * r - 1);
        s.pos = lineStartOf(s, s.lineNo + 1);
    } else {
        s.lineNo = 0;
        s.pos = lineStartOf(s, 1);
    }
    drawPage(s);
}

void firstPage(ViewerState& s) {
    s.pos = lineStartOf(s, 1);
    s.lineNo = 0;
    drawPage(s);
}

void lastPage(ViewerState& s) {
    const uint16_t r = textRows();
    if (s.lineCount <= r) return;
    s.lineNo = s.lineCount - r;
    s.pos = lineStartOf(s, s.lineNo + 1);
    drawPage(s);
}

// The screen has a new height: title, page, key bar and status laid out for
// it again, the top line where it was.
void relayPage(ViewerState& s, uint8_t oldRows) {
    const int64_t first = int64_t(s.lineNo) - (oldRows - 2) + 1;
    const LineNumber top = first < 1 || first > int64_t(s.lineCount) + 1 ? 1 : LineNumber(first);
    if (s.bodyStart > 1) drawTitle(s);
    showKeyBar(s);
    s.pos = lineStartOf(s, top);
    s.lineNo = top - 1;
    drawPage(s);
    showStatus(s);
}

// Waits for the next key as readKey does; a resize that comes meanwhile,
// or came while a prompt or the help window held the screen, re-lays the
// page first.
void waitForKey(ViewerState& s) {
    if (keptTopLine) *keptTopLine = LineNumber(s.lineNo - (screenRows - 2) + 1);
    for (;;) {
        uint8_t oldRows = screenRows;
        if (takeScreenResize()) relayPage(s, oldRows);
        if (keyPressed()) return;
        int28();
    }
}

void extendedKeyAction(ViewerState& s) {
    uint8_t key = s.lastKey;
    switch (key) {
    case scan::Alt0: mainMenuPick(s, 0); break;
    case kAlt1Upper: case kAlt1Upper + 1: case kAlt1Upper + 2: mainMenuPick(s, uint8_t(key - kAlt1Upper + 1)); break;
    case scan::Alt4: case scan::Alt4 + 1: case scan::Alt4 + 2: case scan::Alt4 + 3: case scan::Alt4 + 4: case scan::Alt9:
        mainMenuPick(s, uint8_t(key - scan::Alt4 + 4));
        break;
    case scan::F1: showHelp(s); break;
    case scan::Down: case keyChar::Space: lineForward(s); break;
    case scan::Up: lineBack(s); break;
    case scan::PgDn: pageForward(s); break;
    case scan::PgUp: pageBack(s); break;
    case scan::Home: case scan::CtrlPgUp: firstPage(s); break;
    case kCtrlPgDnUpper: case scan::End: lastPage(s); break;
    default: hypertextKey(s); break;
    }
}

void plainKeyAction(ViewerState& s) {
    uint8_t key = s.lastKey;
    if (key == keyChar::Esc) {
        restoreDisplay(s);
    } else if (key >= '1' && key <= '9') {
        menuPick(s, key);
    } else if (key == 'F') {
        findCommand(s, false);
    } else if (key == 'R') {
        findCommand(s, true);
    } else if (key == '?') { // help for terminals that keep F1 for themselves
        showHelp(s);
    } else if (key == 'P') {
        if (printAllowed || fileAllowed) {
            printCommand(s);
            showKeyBar(s);
        }
    } else {
        hypertextKey(s);
    }
}

} // namespace

void drawTitle(ViewerState& s) {
    s.column = 1;
    for (TextPosition p = 2; p + 2 <= s.bodyStart && s.column <= 80; p++) {
        uint8_t ch = s.text[p];
        if (ch == Tab) {
            uint8_t room = uint8_t(81 - s.column);
            writeAt(uint8_t(s.column), 1, barAttr, repeatChar(' ', room < 8 ? room : 8));
            s.column += 8;
        } else {
            writeAt(uint8_t(s.column), 1, barAttr, PString::of(ch));
            s.column++;
        }
    }
    if (s.column <= 80) writeAt(uint8_t(s.column), 1, barAttr, repeatChar(' ', uint8_t(81 - s.column)));
}

void viewerMain() {
    ViewerState& s = viewerState;
    // Set afresh in place: an assignment from ViewerState{} would build the
    // 28 KiB record on the stack first, pages that stay the program's.
    new (&s) ViewerState();
    s.text.bytes = largeRecord ? largeText(largeRecord) : documentRecord->text;
    findText = PString();
    setUpDisplay(s);
    chooseColours(s);
    cursorOff();
    s.pageLength = 66;
    insertMode = true;
    if (largeRecord) buildLargeLineIndex(s, largeRecord, largeRecordSize);
    else buildLineIndex(s, textLengthOf(*documentRecord));
    if (s.bodyStart > 1) drawTitle(s);
    showKeyBar(s);
    s.lineNo = 0;
    drawPage(s);
    // A view ravelin shows again starts at its top line, laid out as a resize lays it.
    if (keptTopLine) {
        s.lineNo = *keptTopLine + (screenRows - 3);
        relayPage(s, screenRows);
    }
    for (;;) {
        showStatus(s);
        waitForKey(s);
        s.lastKey = upperCase(readKey());
        if (extendedKey || s.lastKey == keyChar::Space) extendedKeyAction(s);
        else plainKeyAction(s);
    }
}
