// The UTF-8 glyphs, made at run time from the 16-bit table: each code's slot
// holds the shortest UTF-8 form of the glyph a screen shows, NUL-padded.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/common/glyphs.h"
#include "platform/cp437.h"

namespace {

// The shortest UTF-8 form of a code point below U+10000, written out here
// byte by byte so that the table is checked against something of its own.
std::string utf8Of(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 + cp / 64);
        s += char(0x80 + cp % 64);
    } else {
        s += char(0xE0 + cp / 4096);
        s += char(0x80 + cp / 64 % 64);
        s += char(0x80 + cp % 64);
    }
    return s;
}

} // namespace

TEST(Glyphs, EveryCodesSlotIsItsShownGlyphPadded) {
    const char* table = glyphUtf8Table();
    for (int code = 0; code < 256; code++) {
        const char* slot = table + code * kGlyphUtf8Size;
        std::string want = utf8Of(cp437::shownGlyph(uint8_t(code)));
        EXPECT_EQ(glyphUtf8(uint8_t(code)), slot) << code;
        EXPECT_EQ(std::string(slot), want) << code;
        for (size_t i = want.size(); i < kGlyphUtf8Size; i++) EXPECT_EQ(slot[i], '\0') << code << " byte " << i;
    }
    // The three lengths and both blanks, at the edges of the forms.
    EXPECT_STREQ(glyphUtf8(0x41), "A");
    EXPECT_STREQ(glyphUtf8(0x9F), "\u0192");
    EXPECT_STREQ(glyphUtf8(0xDB), "\u2588");
    EXPECT_STREQ(glyphUtf8(0x00), " ");
    EXPECT_STREQ(glyphUtf8(0xFF), " ");
}

TEST(Glyphs, TypedCharactersFindTheirCode) {
    EXPECT_EQ(cp437FromUnicode(0x00A0), 0xFF); // the no-break space types its own code
    EXPECT_EQ(cp437FromUnicode(0x00C7), 0x80);
    EXPECT_EQ(cp437FromUnicode(0x263A), -1);   // a symbol of 0x01: a control key, not a code
    EXPECT_EQ(cp437FromUnicode(0x20AC), -1);   // no glyph of the set
    EXPECT_EQ(cp437FromUnicode('~'), '~');
}
