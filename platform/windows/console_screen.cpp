/*
 * Turns PC text-mode cells into console cells: consoleCells walks the window row by row, takes
 * each glyph from a table filled through consoleGlyph, and either keeps the attribute or has
 * monoAttr derive it from the console's own colours.
 */
#include "platform/windows/console_screen.h"

#include "platform/cp437.h"
#include "platform/machine.h"

namespace {

constexpr uint16_t kIntense = 0x08;     // FOREGROUND_INTENSITY
constexpr uint16_t kUnderline = 0x8000; // COMMON_LVB_UNDERSCORE

} // namespace

// Every glyph of the PC's character set is in Unicode's first plane: one
// UTF-16 unit each.
uint16_t consoleGlyph(uint8_t code) { return uint16_t(cp437::shownGlyph(code)); }

uint16_t monoAttr(uint8_t attr, uint16_t normal, bool& hidden) {
    uint8_t fg = attr & 7, bg = (attr >> 4) & 7;
    uint16_t colours = normal & 0xFF;
    hidden = false;
    // Swaps the two colour nibbles, 0x07 to 0x70. fg leaves out bit 3, so 0x78 is reversed too and
    // 0x08 below is hidden.
    if (bg == 7 && fg == 0) return uint16_t((colours & 0x0F) << 4 | colours >> 4);
    if (bg == 0 && fg == 0) {
        hidden = true;
        return colours;
    }
    uint16_t shown = (attr & 8) ? uint16_t(colours | kIntense) : colours;
    return fg == 1 && bg == 0 ? uint16_t(shown | kUnderline) : shown;
}

void consoleCells(const uint8_t* cells, int rows, int width, bool blink, bool mono, uint16_t outsideAttr,
                  ConsoleCell* out) {
    static uint16_t glyphs[256];
    // The table is filled on the first call; a nonzero entry for 'A' marks it as done.
    if (glyphs['A'] == 0)
        for (int c = 0; c < 256; c++) glyphs[c] = consoleGlyph(uint8_t(c));
    for (int row = 0; row < rows; row++) {
        // Input rows are kScreenColumns wide whatever the window's width, so a narrower window
        // cuts off the right-hand columns.
        const uint8_t* in = cells + row * kScreenColumns * 2;
        ConsoleCell* line = out + row * width;
        for (int c = 0; c < width; c++) {
            if (c >= kScreenColumns) {
                line[c] = ConsoleCell{' ', outsideAttr};
                continue;
            }
            uint8_t attr = in[c * 2 + 1];
            if (mono) {
                bool hidden = false;
                uint16_t shown = monoAttr(attr, outsideAttr, hidden);
                line[c] = ConsoleCell{hidden ? uint16_t(' ') : glyphs[in[c * 2]], shown};
                continue;
            }
            line[c] = ConsoleCell{glyphs[in[c * 2]], uint16_t(blink ? attr & 0x7F : attr)};
        }
    }
}
