// The code page 437 glyphs as the terminal is sent them: one UTF-8 string
// and one ASCII stand-in per code.
#include "platform/common/glyphs.h"

#include "platform/cp437.h"

namespace {

// Every code's glyph in 16 bits (all lie below U+10000): half the size of
// the UTF-8 table, which is made from it in zeroed storage when first asked
// for, so that the program's file carries only this one.
struct Glyphs16 {
    uint16_t glyph[256];
};
constexpr Glyphs16 makeGlyphs16() {
    Glyphs16 t{};
    for (int c = 0; c < 256; c++) t.glyph[c] = uint16_t(cp437::glyph(uint8_t(c)));
    return t;
}
constexpr Glyphs16 kGlyphs16 = makeGlyphs16();
constexpr bool glyphsFit16() {
    for (char32_t g : cp437::kGlyphs)
        if (g > 0xFFFF) return false;
    return true;
}
static_assert(glyphsFit16(), "every glyph lies below U+10000");

// The UTF-8 form of each code's glyph, NUL-padded. Code 0 and the no-break
// space 0xFF are sent as plain blanks.
char utf8Slots[256][kGlyphUtf8Size];
bool utf8Made = false;

void makeUtf8() {
    for (int code = 0; code < 256; code++) {
        unsigned cp = kGlyphs16.glyph[code];
        if (cp == 0 || cp == 0xA0) cp = ' ';
        char* g = utf8Slots[code];
        if (cp < 0x80) {
            g[0] = char(cp);
        } else if (cp < 0x800) {
            g[0] = char(0xC0 | (cp >> 6));
            g[1] = char(0x80 | (cp & 0x3F));
        } else {
            g[0] = char(0xE0 | (cp >> 12));
            g[1] = char(0x80 | ((cp >> 6) & 0x3F));
            g[2] = char(0x80 | (cp & 0x3F));
        }
    }
    utf8Made = true;
}

const char kAscii[257] =
    " oo****oooomfdd*><|!PS#|^v><>-^v"  // 00
    " !\"#$%&'()*+,-./0123456789:;<=>?"  // 20
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"  // 40
    "`abcdefghijklmnopqrstuvwxyz{|}~^"  // 60
    "CueaaaaceeeiiiAAEapooouuyOUcLYPf"  // 80
    "aiounNao???11!<>###||||++||+++++"  // A0
    "+--|-+||++--|-+----++++++++#####"  // C0
    "aBGppS?tpppd8FeS=?><||?~?o.v^^# "  // E0
;

} // namespace

const char* glyphUtf8Table() {
    static_assert(sizeof utf8Slots == 256 * kGlyphUtf8Size, "the table is its glyphs and nothing between them");
    if (!utf8Made) makeUtf8();
    return utf8Slots[0];
}

const char* glyphUtf8(uint8_t code) { return glyphUtf8Table() + code * kGlyphUtf8Size; }

char glyphAscii(uint8_t code) { return kAscii[code]; }

int cp437FromUnicode(uint32_t codePoint) {
    // As cp437::typedCode, from the 16-bit table.
    if (codePoint >= 0x20 && codePoint < 0x7F) return int(codePoint);
    for (int c = 0x80; c < 0x100; c++)
        if (kGlyphs16.glyph[c] == codePoint) return c;
    return -1;
}
