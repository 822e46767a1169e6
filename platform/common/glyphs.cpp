// The code page 437 glyphs as the terminal is sent them: one UTF-8 string
// and one ASCII stand-in per code.
#include "platform/common/glyphs.h"

#include "platform/cp437.h"

namespace {

// The UTF-8 form of each code's glyph, made from the one table at compile
// time. Code 0 and the no-break space 0xFF are sent as plain blanks.
struct Utf8Glyph {
    char bytes[kGlyphUtf8Size];
};

constexpr Utf8Glyph encode(char32_t cp) {
    Utf8Glyph g{};
    if (cp < 0x80) {
        g.bytes[0] = char(cp);
    } else if (cp < 0x800) {
        g.bytes[0] = char(0xC0 | (cp >> 6));
        g.bytes[1] = char(0x80 | (cp & 0x3F));
    } else {
        g.bytes[0] = char(0xE0 | (cp >> 12));
        g.bytes[1] = char(0x80 | ((cp >> 6) & 0x3F));
        g.bytes[2] = char(0x80 | (cp & 0x3F));
    }
    return g;
}

struct Utf8Table {
    Utf8Glyph glyph[256];
};

constexpr Utf8Table makeUtf8Table() {
    Utf8Table t{};
    for (int code = 0; code < 256; code++) t.glyph[code] = encode(cp437::shownGlyph(uint8_t(code)));
    return t;
}

constexpr Utf8Table kUtf8 = makeUtf8Table();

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

const char* glyphUtf8(uint8_t code) { return kUtf8.glyph[code].bytes; }

const char* glyphUtf8Table() {
    static_assert(sizeof kUtf8 == 256 * kGlyphUtf8Size, "the table is its glyphs and nothing between them");
    return kUtf8.glyph[0].bytes;
}

char glyphAscii(uint8_t code) { return kAscii[code]; }

namespace {

// The glyphs of 0x80..0xFF, the codes a typed character beyond ASCII can
// stand for: all of them below U+10000, so 256 bytes rather than the 1 KB
// of the whole table.
struct TypedGlyphs {
    uint16_t glyph[128];
};
constexpr TypedGlyphs makeTypedGlyphs() {
    TypedGlyphs t{};
    for (int c = 0; c < 128; c++) t.glyph[c] = uint16_t(cp437::glyph(uint8_t(0x80 + c)));
    return t;
}
constexpr TypedGlyphs kTyped = makeTypedGlyphs();

} // namespace

int cp437FromUnicode(uint32_t codePoint) {
    // As cp437::typedCode, from the smaller table.
    if (codePoint >= 0x20 && codePoint < 0x7F) return int(codePoint);
    for (int c = 0; c < 128; c++)
        if (kTyped.glyph[c] == codePoint) return 0x80 + c;
    return -1;
}
