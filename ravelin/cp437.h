// The PC character set: the glyph each code shows, and the code of a glyph.
#pragma once

#include <cstdint>

char32_t cp437Glyph(uint8_t code);
// The code whose glyph is `glyph`, or -1 when the character set has none.
int cp437Code(char32_t glyph);
