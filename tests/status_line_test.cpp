// The bottom row: key bar, More/End, the line number and messages.
#include <gtest/gtest.h>

#include "tests/machine/test_machine.h"
#include "viewer/status_line.h"
#include "program/key_loop.h"

namespace {

const std::string kArrows = "\x18/\x19,";

std::string keyBar(bool print) {
    return std::string(8, ' ') + (print ? "<P>rint, " : std::string(9, ' ')) + "<F>ind, <R>epeat, F1: Help, " +
           kArrows + "PgUp/Dn,Hm/End, Esc: quit ";
}

TEST(StatusLine, TheWholeBottomRow) {
    const struct { const char* header; bool print; } cases[] = {
        {"p\tT", true}, {"f\tT", true}, {"#\tT", false}, {"", false}};
    for (auto c : cases) {
        DocumentImage record = makeRecord(numberedLines(245, c.header));
        TestMachine m;
        m.run(record);
        // Columns 1-7 status, 8-75 the bar, 76-79 the line number, 80 blank.
        EXPECT_EQ(m.rowText(25), " More.." + keyBar(c.print).substr(7) + "  23 ") << c.header;
        for (int col = 1; col <= 80; col++) EXPECT_EQ(m.cell(col, 25).attr, 0x9B) << col;
    }
}

TEST(StatusLine, KeyBarAloneIs79Characters) {
    DocumentImage record = makeRecord(numberedLines(30));
    TestMachine m;
    m.run(record);
    showKeyBar(viewerState);
    EXPECT_EQ(m.rowText(25, 1, 79), std::string(8, ' ') + keyBar(true).substr(8, 67) + "L:  ");
    EXPECT_EQ(m.rowText(25, 1, 17), std::string(8, ' ') + "<P>rint, ");
}

TEST(StatusLine, EndAndTheLineNumberRightAligned) {
    const struct { int lines; std::vector<uint16_t> keys; const char* status; const char* number; } cases[] = {
        {245, {}, " More..", "  23"},
        {245, {keys::End}, " End   ", " 245"},
        {245, {keys::End, keys::Up}, " More..", " 244"},
        {10, {}, " End   ", "  23"},
        {0, {}, " End   ", "  23"},
    };
    for (const auto& c : cases) {
        DocumentImage record = makeRecord(numberedLines(c.lines));
        TestMachine m;
        for (uint16_t k : c.keys) m.type(k);
        m.run(record);
        EXPECT_EQ(m.rowText(25, 1, 7), c.status) << c.lines;
        EXPECT_EQ(m.rowText(25, 76, 5), std::string(c.number) + " ") << c.lines;
    }
    // Four digits fill the field.
    DocumentImage blankLines = makeRecord("pT\r" + std::string(2000, '\r') + " ");
    TestMachine m;
    m.type(keys::End);
    m.run(blankLines);
    EXPECT_EQ(m.rowText(25, 76, 5), "2000 ");
}

TEST(StatusLine, ShowStatusLeavesCurAttrAsItFoundIt) {
    std::string text = "pT\r\x06" "bold to the end\rmore\r ";
    DocumentImage record = makeRecord(text);
    TestMachine m;
    m.type(keys::Down); // the key loop drew the status between the page and this key
    m.run(record);
    EXPECT_EQ(m.cell(1, 3).attr, 0x1E); // line 2 still bold: the status did not reset curAttr
}

TEST(Messages, TwoSecondsInBlackOnWhiteThenTheKeyBar) {
    DocumentImage record = makeRecord(numberedLines(30, "#\tT"));
    TestMachine m;
    m.run(record);
    showMessage(viewerState, PString("    NOT FOUND  "));
    ASSERT_EQ(m.delays, std::vector<uint32_t>{2000});
    // During the pause: the message and one blank, the key bar to its right.
    const std::string during = m.bottomRowAtDelay[0];
    EXPECT_EQ(during.substr(0, 16), "    NOT FOUND   ");
    EXPECT_EQ(during.substr(17, 18), "<F>ind, <R>epeat, ");
    EXPECT_EQ(m.bottomAttrAtDelay[0], 0xF0);
    // After it: the whole key bar again, the status not yet.
    EXPECT_EQ(m.rowText(25, 1, 79), keyBar(false).substr(0, 75) + "L:  ");
    EXPECT_EQ(m.cell(1, 25).attr, 0x9B);
}

} // namespace
