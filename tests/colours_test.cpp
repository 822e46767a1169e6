// The colours: the document's on a colour display, scheme 0 otherwise, and
// the colour argument with its refusals.
#include <gtest/gtest.h>

#include "screen/colours.h"
#include "screen/parse_number.h"
#include "tests/machine/test_machine.h"

namespace {

// Built on the first call and shared by the tests here. The three bytes are the record's own bar,
// text and style attributes, in that order: the first case below expects text 0x1A, style 0x1E and
// bar 0x9B.
const DocumentImage& document() {
    static DocumentImage record = makeRecord(numberedLines(5), 0x9B, 0x1A, 0x1E);
    return record;
}

// The order is text, style, bar, not makeRecord's bar, text, style; the tables below fill it by
// position.
struct Attrs {
    uint8_t text, style, bar;
    bool operator==(const Attrs&) const = default;
};

TEST(ColourArgument, SchemesAndRefusals) {
    // In a refused case attrs stays empty and is not compared. A scheme given by number also
    // counts on a monochrome display: "5" there gives 0x0F, while no argument gives scheme 0. Two
    // words are no refusal but leave the document's colours. 4294967303 would pass as scheme 7 if
    // the number wrapped at 32 bits.
    const struct Case {
        const char* commandLine;
        PcAdapter adapter;
        bool refused;
        Attrs attrs;
    } cases[] = {
        {"", PcAdapter::VgaColour, false, {0x1A, 0x1E, 0x9B}},
        {"", PcAdapter::VgaMono, false, {0x07, 0x0E, 0x70}},
        {"0", PcAdapter::VgaColour, false, {0x07, 0x0E, 0x70}},
        {"18", PcAdapter::VgaColour, false, {0x6E, 0x6F, 0x40}},
        {"+7", PcAdapter::VgaColour, false, {0x0E, 0x0F, 0x1F}},
        {"007", PcAdapter::VgaColour, false, {0x0E, 0x0F, 0x1F}},
        {"$07", PcAdapter::VgaColour, false, {0x0E, 0x0F, 0x1F}},
        {"$12", PcAdapter::VgaColour, false, {0x6E, 0x6F, 0x40}},
        {"-0", PcAdapter::VgaColour, false, {0x07, 0x0E, 0x70}},
        {"  15  ", PcAdapter::VgaColour, false, {0x9F, 0x9E, 0x70}}, // blanks separate words
        {"3 4", PcAdapter::VgaColour, false, {0x1A, 0x1E, 0x9B}},     // two words: ignored
        {"5", PcAdapter::VgaMono, false, {0x0F, 0x0E, 0x4F}},
        {"19", PcAdapter::VgaColour, true, {}},
        {"-1", PcAdapter::VgaColour, true, {}},
        {"$13", PcAdapter::VgaColour, true, {}},
        {"7x", PcAdapter::VgaColour, true, {}},
        {"+", PcAdapter::VgaColour, true, {}},
        {"$", PcAdapter::VgaColour, true, {}},
        {"x", PcAdapter::VgaColour, true, {}},
        {"4294967303", PcAdapter::VgaColour, true, {}}, // 2^32 + 7
        {"99999999999999999999", PcAdapter::VgaColour, true, {}},
    };
    for (const Case& c : cases) {
        TestMachine m;
        m.config.adapter = c.adapter;
        // Mode 7 is the monochrome 80-column text mode, mode 3 the colour one, so mode and adapter
        // agree.
        m.config.videoMode = c.adapter == PcAdapter::VgaMono ? 7 : 3;
        m.commandLine = c.commandLine;
        RunResult r = m.run(document());
        if (c.refused) {
            EXPECT_EQ(r.exitCode, 0) << c.commandLine;
            // A line end, the message, a line end; at the cursor, in the start attribute.
            EXPECT_EQ(m.rowText(2, 1, 20), "Valid colours 0..18 ") << c.commandLine;
            EXPECT_EQ(m.cell(1, 2).attr, 0x07) << c.commandLine;
            // The first line end moves to row 2, the message stands there, and the second line end
            // leaves the cursor at the start of row 3.
            EXPECT_EQ(m.cursorRow(), 3) << c.commandLine;
            EXPECT_EQ(m.cursorColumn(), 1) << c.commandLine;
            // Nothing of the viewer is drawn.
            EXPECT_EQ(m.rowText(1), std::string(80, ' ')) << c.commandLine;
            EXPECT_EQ(m.rowText(25), std::string(80, ' ')) << c.commandLine;
        } else {
            EXPECT_TRUE(r.waiting()) << c.commandLine;
            // The parentheses keep the commas inside the braces from splitting the macro's
            // arguments.
            EXPECT_EQ((Attrs{textAttr, styleAttr, barAttr}), c.attrs) << c.commandLine;
            // The globals alone would not show that the colours reach the screen, so one cell of
            // the top bar and one of the first text row are read too.
            EXPECT_EQ(m.cell(1, 1).attr, c.attrs.bar) << c.commandLine;
            EXPECT_EQ(m.cell(1, 2).attr, c.attrs.text) << c.commandLine;
        }
    }
}

TEST(ColourArgument, RefusalLeavesBlinkSettingAndCursorAsTheyAre) {
    TestMachine m;
    m.commandLine = "19";
    m.run(document());
    EXPECT_FALSE(pcBlinkShown()); // the intensity setting stays
    EXPECT_TRUE(m.cursorVisible());
}

TEST(ColourSchemes, AllNineteenAsTheTableGives) {
    // The values are decimal, in the order text, style, bar: entry 7 is {14, 15, 31}, the 0x0E,
    // 0x0F, 0x1F that "+7" gives above.
    const Attrs table[kSchemeCount] = {
        {7, 14, 112}, {7, 12, 128}, {7, 12, 64}, {7, 14, 128}, {7, 15, 30}, {15, 14, 79}, {2, 3, 128},
        {14, 15, 31}, {3, 15, 144}, {3, 15, 48}, {31, 30, 144}, {31, 30, 112}, {31, 30, 48}, {30, 31, 112},
        {26, 31, 144}, {159, 158, 112}, {94, 95, 64}, {143, 142, 112}, {110, 111, 64}};
    for (uint8_t n = 0; n < kSchemeCount; n++) {
        applyScheme(n);
        EXPECT_EQ((Attrs{textAttr, styleAttr, barAttr}), table[n]) << int(n);
    }
}

TEST(ParseNumber, Forms) {
    // Blanks may lead but not trail, and a sign comes before the $, so "-$10" is -16. The range is
    // lopsided: -2147483648 is taken, 2147483648 is not.
    const struct { const char* text; bool ok; int32_t value; } cases[] = {
        {"0", true, 0}, {"  42", true, 42}, {"-17", true, -17}, {"+5", true, 5}, {"$ff", true, 255},
        {"$FF", true, 255}, {"-$10", true, -16}, {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0}, {"$80000000", false, 0},
        {"", false, 0}, {"   ", false, 0}, {"-", false, 0}, {"$", false, 0}, {"12 ", false, 0},
        {"1a", false, 0}, {"$g", false, 0}, {"+-1", false, 0},
    };
    for (auto c : cases) {
        // No case expects 12345, so a parse that reports success without storing a value fails the
        // check below. After a refusal v is not looked at.
        int32_t v = 12345;
        EXPECT_EQ(parseNumber(PString(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

} // namespace
