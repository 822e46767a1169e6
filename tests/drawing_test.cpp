// Drawing the text rows and the title: tabs, styles, hidden link markers,
// glyphs, and lines as wide as the row or wider.
#include <gtest/gtest.h>

#include "tests/machine/test_machine.h"
#include "program/key_loop.h"

namespace {

constexpr uint8_t kText = 0x1A, kStyle = 0x1E, kBar = 0x9B;

// Runs a document whose body is `lines` (joined with LineEnds) and waits.
TestMachine shown(const std::vector<std::string>& lines, const std::string& header = "p\tT",
                  std::vector<uint16_t> keyWords = {}) {
    std::string text = header.empty() ? "" : header + "\r";
    for (const std::string& l : lines) text += l + "\r";
    static DocumentImage record;
    record = makeRecord(text + " ", kBar, kText, kStyle);
    TestMachine m;
    for (uint16_t k : keyWords) m.type(k);
    EXPECT_TRUE(m.run(record).waiting());
    return m;
}

std::string attrs(const TestMachine& m, int row, int column, int width) {
    std::string s;
    for (int c = column; c < column + width; c++) s += m.cell(c, row).attr == kStyle ? 'S' : (m.cell(c, row).attr == kText ? 't' : '?');
    return s;
}

TEST(Drawing, TabsAreEightBlanks) {
    TestMachine m = shown({"\tx", "ab\tc", std::string(72, '-') + "\t"});
    EXPECT_EQ(m.rowText(2, 1, 10), "        x ");
    EXPECT_EQ(m.rowText(3, 1, 12), "ab        c ");
    // A tab at column 73 fills columns 73 to 80.
    EXPECT_EQ(m.rowText(4, 72, 9), "-        ");
    EXPECT_EQ(m.cell(80, 4).attr, kText);
}

TEST(Drawing, StyleCodesSwitchAttributesAndCarryOverRows) {
    TestMachine m = shown({"a\x06" "bc\x05" "d", "\x03under\x04 \x10it\x11", "x\x06" "open", "still", "more\x05" "off"});
    EXPECT_EQ(m.rowText(2, 1, 5), "abcd ");
    EXPECT_EQ(attrs(m, 2, 1, 5), "tSStt");
    EXPECT_EQ(attrs(m, 3, 1, 9), "SSSSStSSt");
    // An "on" code with no "off": the rest of the row and the next rows stay styled.
    EXPECT_EQ(attrs(m, 4, 1, 6), "tSSSSS");
    EXPECT_EQ(m.cell(80, 4).attr, kStyle);
    EXPECT_EQ(attrs(m, 5, 1, 6), "SSSSSS");
    EXPECT_EQ(attrs(m, 6, 1, 9), "SSSStttt" "t");
}

TEST(Drawing, Row2StartsInTheTextAttributeAndDownKeepsTheLastOne) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 30; i++) lines.push_back(i == 22 ? "\x06" "bold from here" : "line");
    // The first page ends in bold (lines 22 and 23); Down brings in line 24 still in bold.
    TestMachine m = shown(lines, "p\tT", {keys::Down});
    EXPECT_EQ(m.cell(1, 24).attr, kStyle);
    EXPECT_EQ(m.cell(1, 2).attr, kText);
    // A new page starts in the text attribute at row 2, whatever came before.
    TestMachine p = shown(lines, "p\tT", {keys::Down, keys::PgDn});
    EXPECT_EQ(p.cell(1, 2).attr, kText);
}

TEST(Drawing, LinkMarkersAndTheirDigitsAreHidden) {
    TestMachine m = shown({"1\x0f" "45 Part one", "\x0f" "7\x0f" "8x", "end\x0f"});
    EXPECT_EQ(m.rowText(2, 1, 12), "1 Part one  ");
    EXPECT_EQ(m.rowText(3, 1, 3), "x  ");
    EXPECT_EQ(m.rowText(4, 1, 4), "end ");
}

TEST(Drawing, OtherControlBytesShowAsGlyphs) {
    TestMachine m = shown({"\x01\x18\x19\x0b\x7f\xb2\xc9"});
    EXPECT_EQ(m.rowText(2, 1, 7), "\x01\x18\x19\x0b\x7f\xb2\xc9");
}

TEST(Drawing, EightyColumnLineFillsTheRowExactly) {
    std::string full(79, 'a');
    full += 'z';
    TestMachine m = shown({full, "next"});
    EXPECT_EQ(m.rowText(2), full);
    EXPECT_EQ(m.rowText(3, 1, 5), "next ");
}

// A line wider than 80 columns shows its first 80 columns; the rest is not
// drawn, never leaves its row, and its style codes still count.
TEST(Drawing, WiderLinesAreCutAtColumn80) {
    std::string wide(78, 'w');
    wide += "\tXYZ\x06" "hidden";
    TestMachine m = shown({wide, "next", std::string(85, 'q') + "\x05", "after"});
    EXPECT_EQ(m.rowText(2), std::string(78, 'w') + "  ");
    EXPECT_EQ(m.rowText(3, 1, 5), "next ");
    EXPECT_EQ(m.cell(1, 3).attr, kStyle); // the hidden BoldOn is in force
    EXPECT_EQ(m.rowText(4), std::string(80, 'q'));
    EXPECT_EQ(m.rowText(5, 1, 6), "after ");
    EXPECT_EQ(m.cell(1, 5).attr, kText);
    EXPECT_EQ(viewerState.pos, viewerState.lineStart[5]); // each row began its own line
}

TEST(Drawing, TheFinalLineEndAndTheByteAfterItAreNeverDrawn) {
    // The byte at textLength is an 'X' here, not the usual blank.
    DocumentImage record = makeRecord("pT\ronly\rX");
    TestMachine m;
    m.run(record);
    EXPECT_EQ(m.rowText(2, 1, 5), "only ");
    EXPECT_EQ(m.rowText(3), std::string(80, ' '));
}

TEST(Title, TabsBlanksAndTheEndOfTheRow) {
    TestMachine m = shown({"x"}, "p\tCentred\x01");
    EXPECT_EQ(m.rowText(1, 1, 17), "        Centred\x01 ");
    EXPECT_EQ(m.cell(80, 1).attr, kBar);
    std::string longTitle(11, '\t');
    longTitle[0] = '#';
    longTitle += "cut";
    TestMachine c = shown({"x"}, longTitle);
    EXPECT_EQ(c.rowText(1), std::string(80, ' '));
    EXPECT_EQ(c.rowText(2, 1, 2), "x ");
}

TEST(Title, WithoutAHeaderRow1KeepsWhatTheScreenShowed) {
    DocumentImage record = makeRecord("no header\r ");
    TestMachine m;
    m.config.startAttr = 0x4E;
    m.run(record);
    EXPECT_EQ(m.cell(1, 1).attr, 0x4E);
    EXPECT_EQ(m.rowText(2, 1, 10), "no header ");
}

} // namespace
