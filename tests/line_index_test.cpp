// The header line and the line index, through whole program runs.
#include <gtest/gtest.h>

#include "document/line_index.h"
#include "tests/machine/test_machine.h"
#include "program/key_loop.h"

namespace {

// Runs the whole program on a text with no keys typed, so it stops at its first wait with the
// index built. The result refers to the global viewerState, which the next call overwrites: check
// one text before indexing another. A textLength of 0 keeps the length makeRecord wrote.
const ViewerState& indexOf(const std::string& text, uint16_t textLength = 0) {
    static DocumentImage record;
    record = makeRecord(text);
    if (textLength) {
        // Stored low byte first: 10001 is 0x2711, so 0x11 and then 0x27.
        record.textLength[0] = uint8_t(textLength);
        record.textLength[1] = uint8_t(textLength >> 8);
    }
    static TestMachine m;
    m = TestMachine{};
    m.run(record);
    return viewerState;
}

// Positions count from 1: "#Title" and its LineEnd fill 1 to 7, so the body starts at 8. Without a
// flag the first line is already body and starts at 1.
TEST(LineIndex, HeaderFlagsSetThePrintPermission) {
    struct Case {
        std::string text;
        uint16_t bodyStart;
        bool print, file;
    } cases[] = {
        {"#Title\rone\r ", 8, false, false},
        {"fTitle\rone\r ", 8, false, true},
        {"pTitle\rone\r ", 8, true, false},
        {"PTitle\rone\r ", 1, false, false}, // upper case is no flag
        {"FTitle\rone\r ", 1, false, false},
        {"one\rtwo\r ", 1, false, false},
    };
    for (const Case& c : cases) {
        const ViewerState& s = indexOf(c.text);
        EXPECT_EQ(s.bodyStart, c.bodyStart) << c.text;
        EXPECT_EQ(printAllowed, c.print) << c.text;
        EXPECT_EQ(fileAllowed, c.file) << c.text;
        EXPECT_EQ(s.lineStart[1], c.bodyStart);
    }
}

TEST(LineIndex, LinesAndTheEntriesAfterTheLast) {
    // The header takes positions 1 to 3, "ab" 4 to 6, the empty line only its LineEnd at 7, and
    // "cde" 8 to 11. The blank at 12 lies past lastPos.
    const ViewerState& s = indexOf("pT\rab\r\rcde\r ");
    EXPECT_EQ(s.lineCount, 3);
    EXPECT_EQ(s.lastPos, 11);
    EXPECT_EQ(s.lineStart[1], 4);
    EXPECT_EQ(s.lineStart[2], 7);
    EXPECT_EQ(s.lineStart[3], 8);
    EXPECT_EQ(s.lineStart[4], 12); // just after the last LineEnd: textLength
    EXPECT_EQ(s.lineStart[5], 0xFFF0);
}

TEST(LineIndex, OnlyAHeaderLineHasNoBody) {
    const ViewerState& s = indexOf("pTitle\r ");
    EXPECT_EQ(s.lineCount, 0);
}

TEST(LineIndex, UnterminatedLastLineCounts) {
    // textLength - 1 is the 'd', not a LineEnd.
    const ViewerState& s = indexOf("ab\rcd ");
    EXPECT_EQ(s.lineCount, 2);
    EXPECT_EQ(s.lineStart[2], 4);
    // Without a final LineEnd the entry after the last line is lastPos itself, 5, not lastPos + 1
    // as in the test above.
    EXPECT_EQ(s.lineStart[3], 5);
}

TEST(LineIndex, LinkMarksOnlyInLines1To99AndOnlyNine) {
    std::string text = "pT\r";
    // The literal is split so that the 7 is not read as part of the hex escape.
    for (int i = 1; i <= 120; i++) text += (i == 100 || i == 101 ? "\x0f" "7 late" : "x") + std::string("\r");
    const ViewerState& late = indexOf(text + " ");
    // Must come before the second indexOf, since linkCount is global as well.
    EXPECT_EQ(linkCount, 0);

    std::string many = "pT\r";
    for (int i = 1; i <= 12; i++) many += "pick \x0f" + std::to_string(i) + "\r";
    const ViewerState& s = indexOf(many + " ");
    EXPECT_EQ(linkCount, 9);
    EXPECT_EQ(s.text[s.linkPos[1]], 0x0F);
    EXPECT_EQ(s.linkPos[1], 3 + 6);
    EXPECT_LT(s.linkPos[8], s.linkPos[9]);
    (void)late;
}

// Records that are not well-formed are read soundly: nothing outside the
// text or the tables is touched.
TEST(LineIndex, HeaderFlagWithoutLineEndMakesAllTheTextHeader) {
    TestMachine m;
    DocumentImage record = makeRecord("pTitle with no line end");
    // The title fills offsets 0 to 22; the rest is overwritten from 23 on.
    std::memset(record.text + 23, 'x', kTextSize - 23); // no LineEnd anywhere
    record.textLength[0] = 10000 & 0xFF;
    record.textLength[1] = 10000 >> 8;
    EXPECT_TRUE(m.run(record).waiting());
    EXPECT_EQ(viewerState.lineCount, 0);
    EXPECT_EQ(viewerState.bodyStart, 10000); // just after lastPos, not past the text
    EXPECT_EQ(viewerState.pos, 10000);
    EXPECT_EQ(m.rowText(1).substr(0, 22), "Title with no line end");
    EXPECT_EQ(m.rowText(2), std::string(80, ' '));
    EXPECT_EQ(m.rowText(25, 1, 7), " End   ");
}

TEST(LineIndex, TextLengthOutsideTwoTo10000IsClamped) {
    for (uint16_t length : {0, 1, 10001, 65535}) {
        const ViewerState& s = indexOf("ab\rcd\r ", length);
        EXPECT_GE(s.lastPos, 1) << length;
        EXPECT_LE(s.lastPos, 9999) << length;
        EXPECT_LE(s.lineCount, kMaxLines) << length;
    }
    const ViewerState& s = indexOf("ab\rcd\r ", 1);
    EXPECT_EQ(s.lineCount, 1); // two bytes: "ab" as an unterminated line
}

TEST(LineIndex, MoreThan6998LinesEndAfterLine6998) {
    // A LineEnd is no header flag, so the body starts at 1 and each one is an empty line: line n
    // ends at position n, which is why lastPos equals the line count below.
    std::string text(9999, '\r');
    text += ' ';
    const ViewerState& s = indexOf(text);
    EXPECT_EQ(s.lineCount, kMaxLines);
    EXPECT_EQ(s.lastPos, kMaxLines); // the LineEnd that ends line 6998
    EXPECT_EQ(s.lineStart[kMaxLines + 2], 0xFFF0);
    TestMachine m;
    DocumentImage record = makeRecord(text);
    m.type(keys::End);
    m.run(record);
    EXPECT_EQ(viewerState.lineNo, kMaxLines);
}

} // namespace
