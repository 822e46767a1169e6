// The main procedure. It prepares the display and colours, builds the line
// index, draws the first screen and runs the key loop until Esc.
#include "viewer/viewer.h"

#include "document/control_codes.h"
#include "document/line_index.h"
#include "print/print_command.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "search/find.h"
#include "search/links.h"
#include "viewer/help.h"
#include "viewer/input_field.h"
#include "viewer/page.h"
#include "viewer/read_key.h"
#include "viewer/status_line.h"

ViewerState viewerState;

namespace {

// With 25 screen rows, 23 lines fit. Between keys lineNo is the line on the last text row, so the
// top row holds lineNo - 22.
uint8_t textRows() { return uint8_t(screenRows - 2); }

void lineForward(ViewerState& s) {
    if (s.lineNo >= s.lineCount) return;
    scrollText(s, false);
    s.pos = s.lineStart[s.lineNo + 1];
    drawLine(s, uint8_t(screenRows - 1));
}

void lineBack(ViewerState& s) {
    const uint16_t r = textRows();
    if (s.lineNo <= r) return;
    scrollText(s, true);
    s.pos = s.lineStart[s.lineNo - r];
    s.lineNo = uint16_t(s.lineNo - 2);
    drawLine(s, 2);
}

void pageForward(ViewerState& s) {
    const uint16_t r = textRows();
    if (s.lineNo >= s.lineCount) return;
    // Too few lines remain for a whole step, so the last page is shown. lineCount - r stays above
    // zero: a text no longer than the page has lineNo at or past lineCount and returned above.
    if (s.lineNo + r - 1 > s.lineCount) {
        s.lineNo = uint16_t(s.lineCount - r);
        s.pos = s.lineStart[s.lineNo + 1];
    } else {
        s.pos = s.lineStart[s.lineNo];
        s.lineNo = uint16_t(s.lineNo - 1);
    }
    drawPage(s);
}

void pageBack(ViewerState& s) {
    const uint16_t r = textRows();
    if (s.lineNo > 2 * r - 1) {
        s.lineNo = uint16_t(s.lineNo - (2 * r - 1));
        s.pos = s.lineStart[s.lineNo + 1];
    } else {
        s.lineNo = 0;
        s.pos = s.lineStart[1];
    }
    drawPage(s);
}

void firstPage(ViewerState& s) {
    s.pos = s.lineStart[1];
    s.lineNo = 0;
    drawPage(s);
}

void lastPage(ViewerState& s) {
    const uint16_t r = textRows();
    // A text that fits is shown whole already.
    if (s.lineCount <= r) return;
    s.lineNo = uint16_t(s.lineCount - r);
    s.pos = s.lineStart[s.lineNo + 1];
    drawPage(s);
}

void extendedKeyAction(ViewerState& s) {
    uint8_t key = s.lastKey;
    switch (key) {
    case 0x81: mainMenuPick(s, 0); break;
    // viewerMain folds scan codes to upper case too, so Alt-1 to Alt-3 (0x78 to 0x7A, the letters
    // x to z) arrive as 0x58 to 0x5A; the codes from Alt-4 on lie past z and stay as they are.
    case 0x58: case 0x59: case 0x5A: mainMenuPick(s, uint8_t(key - 0x58 + 1)); break;
    case 0x7B: case 0x7C: case 0x7D: case 0x7E: case 0x7F: case 0x80:
        mainMenuPick(s, uint8_t(key - 0x7B + 4));
        break;
    case 0x3B: showHelp(s); break;
    case 0x50: case 0x20: lineForward(s); break;
    case 0x48: lineBack(s); break;
    case 0x51: pageForward(s); break;
    case 0x49: pageBack(s); break;
    case 0x47: case 0x84: firstPage(s); break;
    case 0x56: case 0x4F: lastPage(s); break;
    default: break;
    }
}

void plainKeyAction(ViewerState& s) {
    uint8_t key = s.lastKey;
    if (key == 0x1B) {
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
            // The print prompts are typed on the bottom row, over the bar.
            showKeyBar(s);
        }
    }
}

} // namespace

void drawTitle(ViewerState& s) {
    s.column = 1;
    // The title runs from character 2 to bodyStart - 2: a bodyStart of 10 draws 2 to 8.
    for (uint16_t p = 2; p + 2 <= s.bodyStart && s.column <= 80; p++) {
        uint8_t ch = s.text[p];
        if (ch == Tab) {
            uint8_t room = uint8_t(81 - s.column);
            writeAt(uint8_t(s.column), 1, barAttr, repeatChar(' ', room < 8 ? room : 8));
            s.column += 8;
        } else {
            PString one;
            one.append(ch);
            writeAt(uint8_t(s.column), 1, barAttr, one);
            s.column++;
        }
    }
    if (s.column <= 80) writeAt(uint8_t(s.column), 1, barAttr, repeatChar(' ', uint8_t(81 - s.column)));
}

void viewerMain() {
    ViewerState& s = viewerState;
    s = ViewerState{};
    s.text.bytes = documentRecord->text;
    findText = PString();
    setUpDisplay(s);
    chooseColours(s);
    cursorOff();
    s.pageLength = 66;
    insertMode = true;
    buildLineIndex(s, textLengthOf(*documentRecord));
    if (s.bodyStart > 1) drawTitle(s);
    showKeyBar(s);
    s.lineNo = 0;
    drawPage(s);
    for (;;) {
        showStatus(s);
        s.lastKey = upperCase(readKey());
        // A plain blank acts as the Down key, so it goes with the extended keys.
        if (extendedKey || s.lastKey == 0x20) extendedKeyAction(s);
        else plainKeyAction(s);
    }
}
