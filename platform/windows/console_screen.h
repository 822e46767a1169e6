// The PC's screen as console cells: each video memory cell becomes a
// console cell of its glyph (UTF-16) and attribute. The PC attribute byte is
// the console attribute: foreground in bits 0-3, background in bits 4-6, and
// bit 7 the bright background, or blink, which a console cannot show, when
// the PC has it as blink. Kept free of windows.h so that the tests of any
// host can check it. On a monochrome display (mode 7) the attribute shows
// as a monochrome adapter shows it, in the console's own colours.
#pragma once

#include <cstdint>

// The layout of a console cell (CHAR_INFO).
struct ConsoleCell {
    uint16_t glyph;
    uint16_t attr;
};

// Fills width x rows cells from the 80-column video memory `cells`: the
// columns right of it blank in `outsideAttr`, the console's own colours.
void consoleCells(const uint8_t* cells, int rows, int width, bool blink, bool mono, uint16_t outsideAttr,
                  ConsoleCell* out);

// The console attribute of a PC attribute on a monochrome display, drawn in
// the console's own colours `normal`: background 7 with foreground 0 is
// reverse video, foreground 1 is underlined, bit 3 is intense; foreground
// and background 0 show nothing (hidden gets true). Blink is not shown.
uint16_t monoAttr(uint8_t attr, uint16_t normal, bool& hidden);

// The UTF-16 glyph the PC shows for `code` (all of them lie in one unit).
uint16_t consoleGlyph(uint8_t code);
