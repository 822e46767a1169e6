// The glyphs of the PC character set (code page 437) as a terminal or the
// page is sent them: UTF-8 for a UTF-8 locale and the page, the nearest
// ASCII character otherwise, and the way back from a typed Unicode
// character to its PC code.
#pragma once

#include <cstdint>

// The UTF-8 bytes of the glyph a PC screen shows for `code` (NUL-terminated).
// Code 0 and 0xFF show as a blank; 0x01-0x1F and 0x7F are the PC's symbols.
const char* glyphUtf8(uint8_t code);
// The whole table at once: code c's UTF-8 bytes at c * kGlyphUtf8Size,
// each padded with NULs (every glyph takes at most 3 bytes).
constexpr unsigned kGlyphUtf8Size = 4;
const char* glyphUtf8Table();

// The ASCII character nearest to the glyph of `code`.
char glyphAscii(uint8_t code);

// The PC code whose glyph is `codePoint`, or -1 when the PC has none.
// Codes 0x01-0x1F and 0x7F are not given back: typed control characters
// are keys of their own.
int cp437FromUnicode(uint32_t codePoint);
