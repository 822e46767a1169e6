// The ways out: Esc gives the screen back; Ctrl-Break ends with 255.
#include <gtest/gtest.h>

#include "tests/machine/test_machine.h"
#include "viewer/status_line.h"
#include "program/key_loop.h"

namespace {

const DocumentImage& document() {
    static DocumentImage record = makeRecord(numberedLines(100));
    return record;
}

TEST(Esc, BlanksTheScreenInTheStartAttributeAndShowsTheCursor) {
    const struct { PcAdapter adapter; uint8_t mode; uint8_t rows; uint8_t cursorEnd; } cases[] = {
        {PcAdapter::VgaColour, 3, 25, 7}, {PcAdapter::VgaColour, 3, 43, 7},
        {PcAdapter::Mda, 7, 25, 13}, {PcAdapter::Cga, 3, 25, 7}};
    for (auto c : cases) {
        TestMachine m;
        m.config.adapter = c.adapter;
        m.config.videoMode = c.mode;
        m.config.rows = c.rows;
        m.config.startAttr = 0x9E; // bit 7 is cleared for the start attribute
        m.config.startCursorRow = 10;
        m.config.startCursorColumn = 40;
        m.type(keys::PgDn).type(keys::Esc);
        EXPECT_EQ(m.run(document()).exitCode, 0);
        for (int row = 1; row <= c.rows; row++) {
            ASSERT_EQ(m.rowText(row), std::string(80, ' ')) << row;
            for (int col = 1; col <= 80; col++) ASSERT_EQ(m.cell(col, row).attr, 0x1E) << col << "," << row;
        }
        EXPECT_EQ(m.cursorColumn(), 1);
        EXPECT_EQ(m.cursorRow(), 1);
        EXPECT_TRUE(m.cursorVisible());
        EXPECT_EQ(pc.cursorEnd, c.cursorEnd);
        EXPECT_EQ(pc.cursorStart, c.cursorEnd - 1);
        EXPECT_TRUE(pcBlinkShown());
    }
}

TEST(Esc, TheCursorIsHiddenWhileTheViewerRuns) {
    TestMachine m;
    EXPECT_TRUE(m.run(document()).waiting());
    EXPECT_FALSE(m.cursorVisible());
}

TEST(CtrlBreak, EndsWithCaretCAndExitCode255) {
    TestMachine m;
    m.type(keys::Down).ctrlBreak();
    EXPECT_EQ(m.run(document()).exitCode, 255);
    // "^C" and a line end at the cursor, which stood after the line number.
    std::string screen;
    for (int row = 1; row <= 25; row++) screen += m.rowText(row);
    EXPECT_NE(screen.find("^C"), std::string::npos);
    EXPECT_EQ(m.cursorColumn(), 1);
    EXPECT_EQ(m.keysLeft(), 0u);
    // Screen and blink are left as they are: no blanking.
    EXPECT_FALSE(pcBlinkShown());
    EXPECT_NE(screen.find("Line 2"), std::string::npos);
}

TEST(CtrlBreak, KeysTypedAheadAreDiscarded) {
    TestMachine m;
    m.typeAhead({keys::Down, keys::Down, keys::CtrlBreak});
    EXPECT_EQ(m.run(document()).exitCode, 255);
    EXPECT_EQ(m.keysLeft(), 0u);
    EXPECT_EQ(viewerState.lineNo, 23); // neither Down was handled
}

TEST(CtrlBreak, TakesEffectAtTheNextConsoleWriteToo) {
    TestMachine m;
    ASSERT_TRUE(m.run(document()).waiting());
    pc.breakFlag = true; // pressed while the program was busy; no key word waits
    EXPECT_EQ(m.call([] { showStatus(viewerState); }).exitCode, 255);
    // "^C" where the number was to go; the line end on the bottom row
    // scrolls the screen up one row, as console output does.
    EXPECT_EQ(m.rowText(24, 76, 2), "^C");
    EXPECT_EQ(m.cursorRow(), 25);
    EXPECT_EQ(m.cursorColumn(), 1);
}

} // namespace
