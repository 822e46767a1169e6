#include "platform/windows/console_screen.h"

#include "platform/cp437.h"
#include "platform/pc.h"

// Every glyph of the PC's character set is in Unicode's first plane: one
// UTF-16 unit each.
uint16_t consoleGlyph(uint8_t code) { return uint16_t(cp437::shownGlyph(code)); }

void consoleCells(const uint8_t* cells, int rows, int width, bool blink, uint16_t outsideAttr, ConsoleCell* out) {
    static uint16_t glyphs[256];
    if (glyphs['A'] == 0)
        for (int c = 0; c < 256; c++) glyphs[c] = consoleGlyph(uint8_t(c));
    for (int row = 0; row < rows; row++) {
        const uint8_t* in = cells + row * kScreenColumns * 2;
        ConsoleCell* line = out + row * width;
        for (int c = 0; c < width; c++) {
            if (c >= kScreenColumns) {
                line[c] = ConsoleCell{' ', outsideAttr};
                continue;
            }
            uint8_t attr = in[c * 2 + 1];
            line[c] = ConsoleCell{glyphs[in[c * 2]], uint16_t(blink ? attr & 0x7F : attr)};
        }
    }
}
