// The console on the stand-in PC: cursor and scrolling through the video
// BIOS, text output straight into video memory, keys through the keyboard
// BIOS. Ctrl-Break is honoured at the next key read or text output.
#include "screen/console.h"

#include "platform/pc.h"

ConsoleVars consoleVars;

namespace {

void setCursor(uint8_t column, uint8_t row) { // counted from 0
    Regs r;
    r.setAh(0x02);
    r.bx = 0;
    r.setDh(row);
    r.setDl(column);
    int10(r);
}

// The BIOS holds the cursor and the console keeps no copy, so text output reads it first and
// stores it back at the end.
void cursorAt(uint8_t& column, uint8_t& row) {
    Regs r;
    r.setAh(0x03);
    int10(r);
    column = r.dl();
    row = r.dh();
}

// Moves the window's rows from fromRow to its bottom by one line; the line that comes free is
// blank in curAttr. BIOS function 7 moves them down, function 6 up.
void scroll(bool down, uint8_t fromRow) {
    Regs r;
    r.setAh(down ? 0x07 : 0x06);
    r.setAl(1);
    r.setBh(curAttr);
    r.cx = uint16_t((fromRow << 8) | consoleVars.windLeft);
    r.dx = uint16_t((consoleVars.windBottom << 8) | consoleVars.windRight);
    int10(r);
}

void readScreenFacts() {
    Regs r;
    r.setAh(0x0F);
    int10(r);
    consoleVars.segment = r.al() == 7 ? kMonoSegment : kColourSegment;
    // This BIOS byte is the number of rows less one. A value below 23, such as 0, is taken as 25
    // rows.
    consoleVars.screenBottom = pcBiosDataByte(0x84);
    if (consoleVars.screenBottom < 23) consoleVars.screenBottom = 24;
    consoleVars.windLeft = 0;
    consoleVars.windTop = 0;
    consoleVars.windRight = 79;
    consoleVars.windBottom = consoleVars.screenBottom;
}

// Ctrl-Break: the waiting keys go, "^C" and a line end are written, and the
// program ends with exit code 255.
void breakIfPressed() {
    // The writeChar calls below come back here through output, so this relies on pcTakeBreak
    // having cleared the request.
    if (!pcTakeBreak()) return;
    pcDiscardKeys();
    consoleVars.pendingScan = 0;
    writeChar('^');
    writeChar('C');
    writeChar('\r');
    writeChar('\n');
    pcExit(255);
}

// Column and row are screen positions from 0, changed in place for the caller. Bell, backspace and
// carriage return leave at once, as they cannot move the cursor down; the others go on to the
// scroll check.
void putChar(uint8_t ch, uint8_t& column, uint8_t& row) {
    switch (ch) {
    case 7: {
        Regs r;
        r.ax = 0x0E07;
        int10(r);
        return;
    }
    case 8:
        if (column > consoleVars.windLeft) column--;
        return;
    case 10:
        row++;
        break;
    case 13:
        column = consoleVars.windLeft;
        return;
    default: {
        uint8_t* mem = pcVideo(consoleVars.segment);
        // A cell is two bytes, character then attribute: with 80 columns, row 2, column 5 is at
        // (160 + 5) * 2 = 330.
        size_t at = (size_t(row) * kScreenColumns + column) * 2;
        if (mem && at + 1 < kVideoBytes) {
            mem[at] = ch;
            mem[at + 1] = curAttr;
        }
        if (++column > consoleVars.windRight) {
            column = consoleVars.windLeft;
            row++;
        }
        break;
    }
    }
    // Below the window's last row the text moves up one line and the cursor stays on that row.
    if (row > consoleVars.windBottom) {
        uint8_t saved = curAttr;
        scroll(false, consoleVars.windTop);
        curAttr = saved;
        row = consoleVars.windBottom;
    }
}

// The cursor is read once and set once for the whole run, and a break is looked for only before
// the first character.
void output(const uint8_t* chars, unsigned n) {
    breakIfPressed();
    uint8_t column, row;
    cursorAt(column, row);
    for (unsigned i = 0; i < n; i++) putChar(chars[i], column, row);
    setCursor(column, row);
}

} // namespace

void consoleInit() {
    consoleVars = ConsoleVars{};
    readScreenFacts();
    Regs r;
    r.setAh(0x08);
    r.bx = 0;
    // BIOS function 8 gives the attribute under the cursor in AH, so output goes on in the colours
    // already on the screen. The mask drops bit 7, the blink bit.
    int10(r);
    curAttr = uint8_t(r.ah() & 0x7F);
}

// Corners count from 1 and are inclusive. A window that does not fit the screen is ignored and the
// old one stays; a good one puts the cursor in its top left corner.
void setWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
    if (left < 1 || top < 1 || left > right || top > bottom) return;
    if (right > kScreenColumns || bottom > consoleVars.screenBottom + 1) return;
    consoleVars.windLeft = uint8_t(left - 1);
    consoleVars.windTop = uint8_t(top - 1);
    consoleVars.windRight = uint8_t(right - 1);
    consoleVars.windBottom = uint8_t(bottom - 1);
    gotoXY(1, 1);
}

void gotoXY(uint8_t column, uint8_t row) {
    // Positions are relative to the window: with windLeft 10, column 1 is screen column 10. Column
    // 0 would give 9, outside the window, hence the separate test below.
    unsigned x = unsigned(column) + consoleVars.windLeft - 1;
    unsigned y = unsigned(row) + consoleVars.windTop - 1;
    if (column < 1 || row < 1 || x > consoleVars.windRight || y > consoleVars.windBottom) return;
    setCursor(uint8_t(x), uint8_t(y));
}

uint8_t whereX() {
    uint8_t column, row;
    cursorAt(column, row);
    return uint8_t(column - consoleVars.windLeft + 1);
}

uint8_t whereY() {
    uint8_t column, row;
    cursorAt(column, row);
    return uint8_t(row - consoleVars.windTop + 1);
}

void insertLine() {
    uint8_t column, row;
    cursorAt(column, row);
    scroll(true, row);
}

void deleteLine() {
    uint8_t column, row;
    cursorAt(column, row);
    scroll(false, row);
}

void setTextMode(uint8_t mode) {
    Regs r;
    r.setAh(0x00);
    r.setAl(mode);
    int10(r);
    // A new mode may change the segment and the number of rows; reading them again also makes the
    // window the whole screen.
    readScreenFacts();
}

uint8_t fullScreenBottom() { return consoleVars.screenBottom; }

bool consoleResized() {
    if (pcTakeResize() == 0) return false;
    readScreenFacts();
    return true;
}

void delay(uint16_t ms) { pcDelay(ms); }

// The second half of an extended key counts as a waiting key. Otherwise the BIOS clears the zero
// flag when a key waits, and leaves the key in its buffer.
bool keyPressed() {
    if (consoleVars.pendingScan) return true;
    Regs r;
    r.setAh(0x01);
    int16(r);
    return !r.zf;
}

// An extended key takes two calls: the up arrow arrives as AL 0, AH 0x48, so the first call
// returns 0 and the next 0x48.
uint8_t readKeyByte() {
    breakIfPressed();
    if (consoleVars.pendingScan) {
        uint8_t scan = consoleVars.pendingScan;
        consoleVars.pendingScan = 0;
        return scan;
    }
    Regs r;
    r.setAh(0x00);
    int16(r);
    // The BIOS call waits for a key, and a break may have come during the wait.
    breakIfPressed();
    if (r.al() == 0) {
        consoleVars.pendingScan = r.ah();
        if (consoleVars.pendingScan == 0) return readKeyByte(); // a word of 0 carries no key
    }
    return r.al();
}

void writeChar(uint8_t ch) { output(&ch, 1); }

void writeText(const char* s) {
    unsigned n = 0;
    while (s[n]) n++;
    output(reinterpret_cast<const uint8_t*>(s), n);
}

void writeText(const PString& s) { output(s.chars, s.length); }

void writeNumber(int32_t value, uint8_t width) { writeText(PString::decimal(value, width)); }

void writeLineEnd() { writeText("\r\n"); }
