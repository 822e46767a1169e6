// The readable source form and the figures of a record.
#include <gtest/gtest.h>

#include "document/control_codes.h"
#include "ravelin/figures.h"
#include "ravelin/source_form.h"

namespace {

// What these cases hold has no header line: its warning is not theirs.
std::string readable(const std::string& source, Diagnostics& ds) {
    std::string text = readReadableSource(source, "doc.txt", ds).bytes;
    std::erase_if(ds, [](const Diagnostic& d) { return d.message.rfind("the document has no header line", 0) == 0; });
    return text;
}

} // namespace

TEST(ReadableSource, EveryByteARecordCanHoldHasASourceThatReadsBackTheSame) {
    // Every code but the line end, in lines, followed by the tokens' own characters.
    std::string text;
    for (int code = 0; code < 256; code++) {
        if (code == LineEnd) continue;
        text += char(code);
        // Breaks after codes 31, 63 and so on give eight lines of 32 codes, except the first with
        // 31, as the line end itself is skipped.
        if (code % 32 == 31) text += char(LineEnd);
    }
    text += "{{b}}{link}12{x";
    text += char(LineEnd);
    // The reader closes a text with a line end and a blank, so the text compared must already have
    // both.
    text += ' ';
    std::string source = writeReadableSource(text);
    Diagnostics ds;
    EXPECT_EQ(readable(source, ds), text);
    EXPECT_TRUE(ds.empty());
}

TEST(ReadableSource, TokensGlyphsAndLineEnds) {
    struct Case {
        std::string source, text;
    } cases[] = {
        {"p\tTitle\n{b}x{/b}{u}{/u}{i}{/i}{link}3\n", "p\tTitle\r\x06x\x05\x03\x04\x10\x11\x0f" "3\r "},
        {"a {{b} ☺↑↓ ╔═╗\r\nlast", "a {b} \x01\x18\x19 \xc9\xcd\xbb\rlast\r "},
        {"", "\r "},
        {"one\n\n", "one\r\r "},
    };
    for (const Case& c : cases) {
        Diagnostics ds;
        EXPECT_EQ(readable(c.source, ds), c.text) << c.source;
        EXPECT_TRUE(ds.empty()) << c.source;
    }
}

TEST(RawSource, AllThreeLineEndsBecomeLineEndAndTheEndIsCompleted) {
    Diagnostics ds;
    // CR LF makes one line end, not two, and the unfinished last line is completed.
    EXPECT_EQ(readRawSource("a\rb\nc\r\nd", "doc", ds).bytes, "a\rb\rc\rd\r ");
    // Control bytes pass unchanged; the line end is already there, so only the blank is added.
    EXPECT_EQ(readRawSource("a\x06\x0f\x09\r", "doc", ds).bytes, "a\x06\x0f\x09\r ");
    EXPECT_TRUE(ds.empty());
}

TEST(Figures, OfAHeaderedTextWithStylesGlyphsAndLinks) {
    // Twelve link markers: the first nine in lines below 100 are reached.
    std::string text = "p\t\tTitle\r";
    for (int line = 1; line <= 11; line++) {
        text += '\x0f';
        text += std::to_string(line * 10);
        // The literal is split because b is a hex digit and would join the escape.
        text += " item\t\x06" "b\x05\r";
    }
    text += "\x18\x01\r";
    for (int line = 13; line < 100; line++) text += "\r";
    // The body adds up to 100 lines: 11 with links, one of glyphs, 87 empty and this one.
    text += "\x0f" "7 late\r ";
    const uint8_t colours[3] = {1, 2, 3};
    RecordFigures f = figuresOf(text, colours);
    EXPECT_EQ(f.textLength, text.size());
    EXPECT_EQ(f.headerFlag, 'p');
    EXPECT_EQ(f.titleBytes, 7u);
    EXPECT_EQ(f.titleColumns, 21u);
    // The header line takes nine bytes, so the body starts at the tenth, counted from 1.
    EXPECT_EQ(f.bodyStart, 10u);
    EXPECT_EQ(f.lineCount, 100u);
    EXPECT_EQ(f.styleCodes, (std::vector<uint8_t>{BoldOff, BoldOn}));
    // Sorted by code and not by place: 0x18 comes first in the text.
    EXPECT_EQ(f.otherControls, (std::vector<uint8_t>{0x01, 0x18}));
    EXPECT_EQ(f.widestLine, 14u); // " item" 5, Tab 8, "b" 1; marker and digits none
    ASSERT_EQ(f.links.size(), 12u);
    EXPECT_EQ(f.links[8].altKey, 9);
    EXPECT_EQ(f.links[9].altKey, 0);
    EXPECT_EQ(f.links[10].target, "110");
    EXPECT_EQ(f.links[11].bodyLine, 100);
    EXPECT_EQ(f.links[11].altKey, 0);
}
