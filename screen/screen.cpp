// The screen layer over the PC's video BIOS, adapter ports and video memory.
#include "screen/screen.h"

#include "platform/pc.h"
#include "screen/console.h"

ScreenVars screenVars;

void initScreen() {
    if (videoMode() == 7) {
        screenVars.videoSegment = kMonoSegment;
        screenVars.snowCheck = false;
    } else {
        screenVars.videoSegment = kColourSegment;
        // Only a colour adapter older than EGA needs its stores timed to the retrace, which
        // writeAt does when this is set.
        screenVars.snowCheck = !isEgaVga();
    }
    screenVars.cursorStartLine = screenVars.videoSegment == kMonoSegment ? 12 : 6;
}

// Column and row count from 1 on the whole screen; the window, the cursor and curAttr play no
// part. Text past column 80 runs on into the next row.
void writeAt(uint8_t column, uint8_t row, uint8_t attr, const PString& s) {
    size_t at = (size_t(row - 1) * kScreenColumns + size_t(column - 1)) * 2;
    if (s.length == 0) return;
    uint8_t* mem = pcVideo(screenVars.videoSegment);
    // Video memory ends where it ends: characters past it are not stored.
    size_t room = at < kVideoBytes ? (kVideoBytes - at) / 2 : 0;
    size_t n = s.length < room ? s.length : room;
    if (!screenVars.snowCheck) {
        uint8_t* cell = mem + at;
        for (size_t i = 0; i < n; i++) {
            cell[2 * i] = s.chars[i];
            cell[2 * i + 1] = attr;
        }
        return;
    }
    for (size_t i = 0; i < n; i++) {
        // An interrupt between seeing the retrace and storing the cell could push the store into
        // the visible part of the line, so interrupts stay off for one cell at a time.
        disableInterrupts();
        for (;;) {
            uint8_t status = portIn(0x3DA);
            if (status & 0x08) break;     // vertical retrace: store at once
            // A retrace found under way may end too soon for the store, so a fresh one is awaited.
            if (status & 0x01) continue;  // a retrace already under way: wait for its end
            while (!(portIn(0x3DA) & 0x01)) {
            } // then for the next horizontal retrace
            break;
        }
        uint16_t word = uint16_t(s.chars[i] | (attr << 8));
        mem[at + 2 * i] = uint8_t(word);
        mem[at + 2 * i + 1] = uint8_t(word >> 8);
        enableInterrupts();
    }
}

// Reads the second byte of the cell, its attribute; a place past video memory gives 0.
uint8_t attrAt(uint8_t column, uint8_t row) {
    size_t at = (size_t(row - 1) * kScreenColumns + size_t(column - 1)) * 2 + 1;
    return at < kVideoBytes ? pcVideo(screenVars.videoSegment)[at] : 0;
}

// Foreground 14 on background 1 gives 0x1E. A background of 8 or more sets bit 7, which selectBit7
// makes a bright background or blinking.
uint8_t makeAttr(uint8_t foreground, uint8_t background) {
    return uint8_t(((background * 16) | foreground) & 0xFF);
}

PString repeatChar(uint8_t ch, uint8_t n) {
    PString s;
    for (unsigned i = 0; i < n; i++) s.chars[i] = ch;
    s.length = n;
    return s;
}

void setCursorShape(uint8_t start, uint8_t end) {
    Regs r;
    r.setAh(0x01);
    // Bit 5 of the start line, 0x2000 in CX, hides the cursor; 0, 0 is therefore the request to
    // hide it.
    r.cx = start == 0 && end == 0 ? 0x2000 : uint16_t((start << 8) | end);
    int10(r);
}

void cursorOn() {
    setCursorShape(screenVars.cursorStartLine, screenVars.videoSegment == kMonoSegment ? 13 : 7);
}

void cursorOff() { setCursorShape(0, 0); }

uint8_t videoMode() {
    Regs r;
    r.setAh(0x0F);
    int10(r);
    return r.al();
}

// Asks the newest BIOS first: function 1A00 answers with 1A in AL only where it exists, and BL
// then names the active display. Older adapters are told apart by the EGA information call.
AdapterKind adapterKind() {
    Regs r;
    r.ax = 0x1A00;
    int10(r);
    if (r.al() == 0x1A) {
        switch (r.bl()) {
        case 0x00: return NoDisplay;
        case 0x01: return Mda;
        case 0x04: return EgaColour;
        case 0x05: return EgaMono;
        case 0x07: return VgaMono;
        case 0x08: return VgaColour;
        case 0x0A: case 0x0C: return McgaColour;
        case 0x0B: return McgaMono;
        default: return Cga;
        }
    }
    r = Regs{};
    r.setAh(0x12);
    r.bx = 0x0010;
    int10(r);
    // An EGA BIOS changes BX, so an unchanged value means there is none. The equipment word then
    // decides: bits 4 and 5 both set mean a monochrome display.
    if (r.bx == 0x0010) return (int11() & 0x30) == 0x30 ? Mda : Cga;
    r = Regs{};
    r.setAh(0x12);
    r.bx = 0x0010;
    int10(r);
    return r.bh() == 0 ? EgaColour : EgaMono;
}

bool colourCapable() {
    switch (adapterKind()) {
    case Mda: case McgaMono: case EgaMono: case VgaMono:
        return false;
    default:
        return videoMode() != 2;
    }
}

// Three probes, any of which is enough. The first two look for the function number echoed in AL;
// the last fills CX with FFFF and sees whether an EGA BIOS overwrites it.
bool isEgaVga() {
    Regs r;
    r.ax = 0x1C00;
    r.cx = 7;
    int10(r);
    if (r.al() == 0x1C) return true;
    r = Regs{};
    r.ax = 0x1200;
    r.setBl(0x32);
    int10(r);
    if (r.al() == 0x12) return true;
    r = Regs{};
    r.setAh(0x12);
    r.setBl(0x10);
    r.cx = 0xFFFF;
    int10(r);
    return r.cx != 0xFFFF;
}

// Attribute bit 7 means either blinking or a bright background, as the adapter is set. CGA is
// switched through its mode port, EGA and VGA through the BIOS; a MonoDisplay is left as it is.
void selectBit7(uint8_t cls, bool blink) {
    if (cls == CgaDisplay) {
        portOut(kCgaModeControl, blink ? kCgaModeBlink : kCgaModeIntensity);
    } else if (cls == EgaVgaDisplay) {
        Regs r;
        r.ax = 0x1003;
        r.setBl(blink ? 1 : 0);
        int10(r);
    }
}

void setIntensity(uint8_t cls) { selectBit7(cls, false); }
void restoreBlink(uint8_t cls) { selectBit7(cls, true); }

// Needs consoleInit first, for curAttr and the screen's size. The mode is settled before the rows
// are counted and the adapter is classed, since both depend on it, and displayClass must be set
// before setIntensity uses it.
void setUpDisplay(ViewerState& s) {
    s.startAttr = curAttr;
    if (videoMode() > 7) setTextMode(3);
    screenRows = uint8_t(fullScreenBottom() + 1);
    if (!colourCapable()) displayClass = MonoDisplay;
    else displayClass = isEgaVga() ? EgaVgaDisplay : CgaDisplay;
    setIntensity(displayClass);
}

// consoleResized reports a change once, so its caller must act on true; screenRows is already up
// to date by then.
bool takeScreenResize() {
    if (!consoleResized()) return false;
    screenRows = uint8_t(fullScreenBottom() + 1);
    return true;
}

// Undoes setUpDisplay and ends the program: blinking comes back, the screen is cleared in the
// starting attribute, and the cursor is shown again.
void restoreDisplay(ViewerState& s) {
    restoreBlink(displayClass);
    curAttr = s.startAttr;
    for (uint8_t row = 1; row <= screenRows; row++) writeAt(1, row, curAttr, repeatChar(' ', 80));
    gotoXY(1, 1);
    cursorOn();
    pcExit(0);
}
