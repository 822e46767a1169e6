// Video BIOS (int 0x10) and the equipment word (int 0x11), answered from
// the machine record as the configured adapter would answer them.
#include "platform/machine.h"

#include <cstring>

namespace {

// Gates AH=1Ah and, with isEgaClass, the AH=11h font query. On the other adapters AH=1Ah leaves
// the registers as they were, so a caller sees AL still 0 and knows the service is absent.
bool answersDisplayCombination() {
    switch (pc.config.adapter) {
    case PcAdapter::VgaColour: case PcAdapter::VgaMono:
    case PcAdapter::McgaColour: case PcAdapter::McgaMono:
        return true;
    default:
        return false;
    }
}

// VGA counts as EGA class here but MCGA does not, so on MCGA the blink toggle and the EGA
// information call change nothing.
bool isEgaClass() {
    switch (pc.config.adapter) {
    case PcAdapter::VgaColour: case PcAdapter::VgaMono:
    case PcAdapter::EgaColour: case PcAdapter::EgaMono:
        return true;
    default:
        return false;
    }
}

bool isVga() {
    return pc.config.adapter == PcAdapter::VgaColour || pc.config.adapter == PcAdapter::VgaMono;
}

bool monoDisplay() {
    switch (pc.config.adapter) {
    case PcAdapter::VgaMono: case PcAdapter::McgaMono:
    case PcAdapter::EgaMono: case PcAdapter::Mda:
        return true;
    default:
        return false;
    }
}

uint8_t displayCode() {
    // A configured code of 0 or more overrides the table; a negative one means derive it from the
    // adapter.
    if (pc.config.displayCode >= 0) return uint8_t(pc.config.displayCode);
    switch (pc.config.adapter) {
    case PcAdapter::VgaColour: return 0x08;
    case PcAdapter::VgaMono: return 0x07;
    case PcAdapter::McgaColour: return 0x0C;
    case PcAdapter::McgaMono: return 0x0B;
    case PcAdapter::EgaColour: return 0x04;
    case PcAdapter::EgaMono: return 0x05;
    case PcAdapter::Cga: return 0x02;
    case PcAdapter::Mda: return 0x01;
    }
    return 0x02;
}

uint8_t* activeMemory() { return pcVideo(pcActiveSegment()); }

void setMode(uint8_t mode) {
    // Bit 7 is a flag, not part of the mode: 0x83 sets mode 3 and keeps the cells, 0x03 sets it
    // and blanks them. The mode must be stored before activeMemory is called below, because it
    // selects the segment to blank.
    pc.videoMode = mode & 0x7F;
    pc.rows = 25;
    pc.cursorRow = pc.cursorColumn = 0;
    bool mono = pc.videoMode == 7;
    pc.cursorStart = mono ? 11 : 6;
    pc.cursorEnd = mono ? 12 : 7;
    pc.blinkEnabled = true;
    pc.cgaModeControl = 0x29;
    if (!(mode & 0x80)) {
        uint8_t* mem = activeMemory();
        for (size_t i = 0; i < kVideoBytes; i += 2) { mem[i] = ' '; mem[i + 1] = 0x07; }
    }
    // No scroll hint can describe a mode change; even with the cells kept, the other segment may
    // now be the active one.
    pc.scrollHintsLost = true;
}

// AH=6 (up) and AH=7 (down): scroll the window CH,CL..DH,DL by AL lines
// (0: clear it), filling with blanks in attribute BH.
void scrollWindow(const Regs& r, bool down) {
    uint8_t top = r.ch(), left = r.cl();
    uint8_t bottom = r.dh(), right = r.dl();
    // Clamping comes before the emptiness test, so a window that starts beyond the last row or
    // column is also dropped, with nothing moved and no hint recorded.
    if (right >= kScreenColumns) right = kScreenColumns - 1;
    if (bottom >= kVideoRows) bottom = kVideoRows - 1;
    if (top > bottom || left > right) return;
    unsigned height = unsigned(bottom - top + 1);
    // From here on lines is 1 to height. For rows 5 to 10 (height 6), AL=2 moves two lines, while
    // AL=0 or AL=9 gives 6: the copy loop then does not run and the fill covers the window.
    unsigned lines = r.al() == 0 || r.al() >= height ? height : r.al();
    uint8_t* mem = activeMemory();
    size_t width = size_t(right - left + 1) * 2;
    auto rowAt = [&](unsigned row) { return mem + (size_t(row) * kScreenColumns + left) * 2; };
    if (!down) {
        // Copies from the top so that each source row is read before it is overwritten: with rows
        // 5 to 10 and 2 lines, 7 goes to 5 and on to 10 to 8, then 9 and 10 are blanked.
        for (unsigned row = top; row + lines <= bottom; row++)
            std::memmove(rowAt(row), rowAt(row + lines), width);
        for (unsigned row = bottom + 1 - lines; row <= bottom; row++)
            for (size_t i = 0; i < width; i += 2) { rowAt(row)[i] = ' '; rowAt(row)[i + 1] = r.bh(); }
    } else {
        // The mirror order, from the bottom, for the same reason. As lines is at least 1, the
        // unsigned row ends the loop before it could pass below 0.
        for (unsigned row = bottom; row >= top + lines; row--)
            std::memmove(rowAt(row), rowAt(row - lines), width);
        for (unsigned row = top; row < top + lines; row++)
            for (size_t i = 0; i < width; i += 2) { rowAt(row)[i] = ' '; rowAt(row)[i + 1] = r.bh(); }
    }
    if (pc.scrollHintCount < kScrollHints) {
        // The hint holds the clamped window and the effective line count, not the caller's raw
        // registers.
        pc.scrollHints[pc.scrollHintCount++] =
            ScrollHint{top, left, bottom, right, down, uint8_t(lines), r.bh()};
    } else {
        pc.scrollHintsLost = true;
    }
}

} // namespace

uint16_t pcActiveSegment() { return pc.videoMode == 7 ? kMonoSegment : kColourSegment; }

// Returns null for a segment other than the two text ones. Blanking is put off until a buffer is
// first asked for; its bit is cleared then, so later calls keep what has been written.
uint8_t* pcVideo(uint16_t segment) {
    const uint8_t bit = segment == kMonoSegment ? 1 : segment == kColourSegment ? 2 : 0;
    if (!bit) return nullptr;
    uint8_t* mem = bit == 1 ? pc.mono : pc.colour;
    if (pc.videoToBlank & bit) {
        pc.videoToBlank &= uint8_t(~bit);
        pcBlankVideo(mem);
    }
    return mem;
}

// Two ways to hide the cursor: bit 5 of the start line, or a start line below the end line.
bool pcCursorVisible() { return !(pc.cursorStart & 0x20) && pc.cursorStart <= pc.cursorEnd; }

// CGA and MCGA follow bit 5 of the mode control value, which setMode's 0x29 has set; EGA and VGA
// follow the flag that AH=10h changes.
bool pcBlinkShown() {
    switch (pc.config.adapter) {
    case PcAdapter::Cga: return (pc.cgaModeControl & 0x20) != 0;
    case PcAdapter::Mda: return true;
    case PcAdapter::McgaColour: case PcAdapter::McgaMono: return (pc.cgaModeControl & 0x20) != 0;
    default: return pc.blinkEnabled;
    }
}

void int10(Regs& r) {
    pc.emptyKeyChecks = 0;
    // Sent before the switch, so the observer sees the registers as the caller passed them.
    pc.host->observe(PcEvent{PcEventKind::Int10, 0, 0, r});
    switch (r.ah()) {
    case 0x00: // set video mode
        setMode(r.al());
        break;
    case 0x01: // set cursor shape
        pc.cursorStart = r.ch();
        pc.cursorEnd = r.cl();
        break;
    case 0x02: // set cursor position (page 0)
        pc.cursorRow = r.dh();
        pc.cursorColumn = r.dl();
        break;
    case 0x03: // get cursor position and shape
        r.setDh(pc.cursorRow);
        r.setDl(pc.cursorColumn);
        r.cx = uint16_t((pc.cursorStart << 8) | pc.cursorEnd);
        break;
    case 0x06:
        scrollWindow(r, false);
        break;
    case 0x07:
        scrollWindow(r, true);
        break;
    case 0x08: { // read character and attribute at the cursor
        const uint8_t* mem = activeMemory();
        size_t at = (size_t(pc.cursorRow) * kScreenColumns + pc.cursorColumn) * 2;
        // AH=02h stores the cursor unchecked, so a position past the end of video memory reads as
        // 0 here.
        r.ax = at + 1 < kVideoBytes ? uint16_t(mem[at] | (mem[at + 1] << 8)) : 0;
        break;
    }
    case 0x0E: // teletype output: only the bell is used
        if (r.al() == 7) {
            pc.bells++;
            pc.host->observe(PcEvent{PcEventKind::Bell, 0, 0, {}});
        }
        break;
    case 0x0F: // get video mode
        r.setAl(pc.videoMode);
        r.setAh(kScreenColumns);
        r.setBh(0);
        break;
    case 0x10: // palette: AL=3 toggles blink / intensity
        if (r.al() == 0x03 && isEgaClass()) pc.blinkEnabled = r.bl() != 0;
        break;
    case 0x11: // character generator: AL=0x30 gives rows - 1 in DL
        // MCGA answers this too, hence the second test. After a mode set, rows is 25 and DL comes
        // back as 24.
        if (r.al() == 0x30 && (isEgaClass() || answersDisplayCombination())) r.setDl(uint8_t(pc.rows - 1));
        break;
    case 0x12: // alternate select
        // A caller detects an EGA by BL no longer being 0x10; on other adapters it comes back
        // unchanged.
        if (r.bl() == 0x10 && isEgaClass()) {
            r.setBh(monoDisplay() ? 1 : 0);
            r.setBl(3);  // 256 KiB of EGA memory
            r.cx = 0x0009; // switch settings and feature bits
        } else if (r.bl() == 0x32 && isVga()) {
            r.setAl(0x12);
        }
        break;
    case 0x1A: // display combination code
        if (r.al() == 0x00 && answersDisplayCombination()) {
            r.setAl(0x1A);
            r.setBl(displayCode());
            r.setBh(0);
        }
        break;
    case 0x1C: // video state buffer size
        if (r.al() == 0x00 && isVga()) {
            r.setAl(0x1C);
            r.bx = 1;
        }
        break;
    default:
        break;
    }
}

// Answers from the configuration, not the current mode, so a later mode set does not alter it:
// 0x31 for monochrome, 0x21 otherwise. EGA and VGA mono count as monochrome only when configured
// for mode 7.
uint16_t int11() {
    pc.emptyKeyChecks = 0;
    // Bits 4-5: initial video mode, 3 for 80 x 25 monochrome, 2 for 80 x 25 colour.
    bool mono = pc.config.adapter == PcAdapter::Mda ||
                ((pc.config.adapter == PcAdapter::EgaMono || pc.config.adapter == PcAdapter::VgaMono) &&
                 pc.config.videoMode == 7);
    return uint16_t(0x0001 | (mono ? 0x30 : 0x20));
}
