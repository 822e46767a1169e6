#include "platform/windows/console_screen.h"

#include "platform/pc.h"
#include "platform/terminal/glyphs.h"

uint16_t consoleGlyph(uint8_t code) {
    const auto* s = reinterpret_cast<const unsigned char*>(glyphUtf8(code));
    if (s[0] < 0x80) return s[0];
    if (s[0] < 0xE0) return uint16_t((s[0] & 0x1F) << 6 | (s[1] & 0x3F));
    return uint16_t((s[0] & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F));
}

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
