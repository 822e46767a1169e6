// The first screen a page carries, as ravelin's first-screen program draws
// it: its cells, in the order and form the page's script reads them, and
// the seven-bit text they ride in.
#include <gtest/gtest.h>

#include <string>

#include "ravelin/page_screen.h"
#include "tests/ravelin_test_support.h"

namespace {

constexpr size_t kCells = 25 * 80;

// The codes of row `row` as text, and the attribute at `column` of it.
std::string rowCodes(const std::string& carried, size_t row) { return carried.substr(1 + row * 80, 80); }
uint8_t attrAt(const std::string& carried, size_t row, size_t column) {
    return uint8_t(carried[1 + kCells + row * 80 + column]);
}

TEST(PageScreen, CarriesTheCodesThenTheAttributesThenTheGlyphsBeyondAscii) {
    const std::string program = readFile(FIRST_SCREEN_FILE);
    ASSERT_FALSE(program.empty());
    const uint8_t colours[3] = {0x9B, 0x17, 0x4E};
    const std::string carried =
        firstScreenCells(program, "p\tTitle\r\x06" "bold\x05 plain\rone \x06two\x05 three\rplain\r ", colours);
    ASSERT_GT(carried.size(), 1 + 2 * kCells);
    EXPECT_EQ(uint8_t(carried[0]) & ~1u, 0u) << "flags beyond blink";
    EXPECT_NE(rowCodes(carried, 0).find("Title"), std::string::npos) << rowCodes(carried, 0);
    EXPECT_EQ(rowCodes(carried, 1).substr(0, 10), "bold plain");
    EXPECT_EQ(attrAt(carried, 0, 0), 0x9B);  // the title bar
    EXPECT_EQ(attrAt(carried, 1, 0), 0x4E);  // bold
    EXPECT_EQ(attrAt(carried, 1, 5), 0x17);  // plain
    EXPECT_EQ(attrAt(carried, 2, 4), 0x4E);  // "two"
    // The key bar's arrows (codes 0x18, 0x19) go with their glyphs; the
    // printable ASCII the page knows needs none.
    const std::string glyphs = carried.substr(1 + 2 * kCells);
    EXPECT_NE(rowCodes(carried, 24).find('\x18'), std::string::npos);
    EXPECT_NE(glyphs.find("\x18\u2191"), std::string::npos) << glyphs;
    EXPECT_NE(glyphs.find("\x19\u2193"), std::string::npos) << glyphs;
    EXPECT_EQ(glyphs.find('T'), std::string::npos) << glyphs;
}

TEST(PageScreen, SevenBitTextKeepsWhatAnHtmlParserWouldChangeOutOfIt) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes, text;
    } cases[] = {
        {"", ""},
        {"AB", "A\x04\x01"},                 // 0x41; 0x42 << 1 = 0x84: 0x04, then its top bit
        {"\x01", "\x01\x7f@"},               // the padding is a NUL, escaped
        {"\xff", "\x7f?\x01"},               // 127 is the escape itself
        {"<", "\x7f|\x7f@"},                 // "<" could end the element
        {"\r", "\x7fM\x7f@"},                // a CR would become a LF
        {"\x80\x40\x20\x10\x08\x04\x02"s, "\x7f@\x01\x01\x01\x01\x01\x01\x01"s}, // 7 bytes, 8 characters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sevenBitText(c.bytes), c.text) << testing::PrintToString(c.bytes);
        EXPECT_EQ(sevenBitBytes(c.text), c.bytes) << testing::PrintToString(c.bytes);
    }
    std::string every;
    for (int b = 0; b < 256; b++) every += char(b), every += char(255 - b), every += char(b * 7);
    const std::string text = sevenBitText(every);
    EXPECT_EQ(sevenBitBytes(text), every);
    EXPECT_LT(text.size(), every.size() * 5 / 4) << "no denser than base64";
}

} // namespace
