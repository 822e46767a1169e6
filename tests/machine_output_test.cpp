// The machine's output side, as every front end reads it: the cursor's
// shape, the scrolls and bells taken once, and the text written before the
// screen began.
#include <gtest/gtest.h>

#include <string>

#include "platform/common/early_text.h"
#include "tests/machine/test_machine.h"

namespace {

void scrollUp(uint8_t top, uint8_t bottom) {
    Regs r;
    r.setAh(6);
    r.setAl(1);
    r.setBh(0x1E);
    r.cx = uint16_t(top << 8);
    r.dx = uint16_t(bottom << 8 | 79);
    int10(r);
}

void ringBell() {
    Regs r;
    r.setAh(0x0E);
    r.setAl(7);
    int10(r);
}

TEST(MachineOutput, CursorShapeFromTheScanLinesOfTheCell) {
    // A cell is 8 scan lines in colour, 14 on the monochrome page: a cursor
    // that starts in the upper half is a block.
    struct Case {
        uint8_t mode, start, end;
        bool shown, block;
    };
    const Case cases[] = {
        {3, 6, 7, true, false}, {3, 3, 7, true, true}, {3, 4, 7, true, false}, {3, 0, 7, true, true},
        {7, 11, 12, true, false}, {7, 6, 12, true, true}, {7, 7, 12, true, false},
        {3, 0x20 | 0, 7, false, true}, // hidden: bit 5 is not part of the start line
    };
    for (const Case& c : cases) {
        TestMachine m;
        m.config.adapter = c.mode == 7 ? PcAdapter::VgaMono : PcAdapter::VgaColour;
        m.config.videoMode = c.mode;
        PcScreen s{};
        m.runProcedure([&] {
            pc.cursorStart = c.start;
            pc.cursorEnd = c.end;
            pc.cursorRow = 4;
            pc.cursorColumn = 9;
            s = pcScreen();
        });
        std::string name = std::to_string(c.mode) + "/" + std::to_string(c.start);
        EXPECT_EQ(s.cursorShown, c.shown) << name;
        EXPECT_EQ(s.cursorBlock, c.block) << name;
        EXPECT_EQ(s.cursorRow, 4) << name;
        EXPECT_EQ(s.cursorColumn, 9) << name;
        EXPECT_EQ(s.cells, pcVideo(c.mode == 7 ? kMonoSegment : kColourSegment)) << name;
    }
}

TEST(MachineOutput, ScrollsAreTakenOnceAndNoneWhenSomeWereLost) {
    TestMachine m;
    m.runProcedure([] {
        scrollUp(1, 10);
        scrollUp(2, 20);
        PcScrolls first = pcTakeScrolls();
        ASSERT_EQ(first.count, 2u);
        EXPECT_EQ(first.hints[0].bottom, 10);
        EXPECT_EQ(first.hints[1].bottom, 20);
        EXPECT_EQ(first.hints[1].fillAttr, 0x1E);
        EXPECT_EQ(pcTakeScrolls().count, 0u);

        for (size_t i = 0; i <= kScrollHints; i++) scrollUp(1, 10);
        EXPECT_EQ(pcTakeScrolls().count, 0u); // more than are kept: compare every row
        scrollUp(3, 4);
        PcScrolls after = pcTakeScrolls();
        ASSERT_EQ(after.count, 1u); // the loss is forgotten once taken
        EXPECT_EQ(after.hints[0].top, 3);
    });
}

TEST(MachineOutput, ABurstOfBellsIsTakenAsOne) {
    TestMachine m;
    m.runProcedure([] {
        EXPECT_FALSE(pcTakeBell());
        ringBell();
        ringBell();
        EXPECT_TRUE(pcTakeBell());
        EXPECT_FALSE(pcTakeBell());
        ringBell();
        EXPECT_TRUE(pcTakeBell());
    });
}

TEST(MachineOutput, EarlyTextRunsToTheCursorWithoutTrailingBlanks) {
    TestMachine m;
    std::string text;
    m.runProcedure([&] {
        uint8_t* mem = pcVideo(kColourSegment);
        auto put = [&](int row, int column, const char* s) {
            for (; *s; s++, column++) mem[(row * kScreenColumns + column) * 2] = uint8_t(*s);
        };
        put(0, 0, "Colour 99?  ");
        mem[(0 * kScreenColumns + 12) * 2] = 0; // a cell never written counts as blank
        put(1, 0, "Schemes: 0..18");
        put(2, 0, "next");           // at and after the cursor: not written yet
        put(1, 40, "x");              // beyond the cursor's column on an earlier row: kept
        pc.cursorRow = 2;
        pc.cursorColumn = 0;
        text = earlyText<std::string>([](uint8_t ch) { return char(ch); }, "|");
    });
    EXPECT_EQ(text, "Colour 99?|Schemes: 0..18" + std::string(26, ' ') + "x|");
}

} // namespace

// The input side a host asks while the program waits: a key queued or a
// Ctrl-Break not yet taken is input; an open handle is seen, a closed or
// unknown one is not.
TEST(MachineInput, WhatAHostAsksWhileTheProgramWaits) {
    ScratchDir dir;
    TestMachine m;
    m.config.fileRoot = dir.path().c_str();
    pcReset(m.config, &m);
    EXPECT_FALSE(pcInputWaiting());
    ASSERT_TRUE(pcPushKey(0x011B));
    EXPECT_TRUE(pcInputWaiting());
    EXPECT_FALSE(pcBreakPending());
    pcReset(m.config, &m);
    pcPressBreak();
    EXPECT_TRUE(pcBreakPending());
    EXPECT_TRUE(pcTakeBreak());
    EXPECT_FALSE(pcBreakPending());

    uint16_t handle = 0;
    ASSERT_EQ(dosCreate("out.txt", handle), 0);
    ASSERT_NE(pcDosHandle(handle), nullptr);
    EXPECT_FALSE(pcDosHandle(handle)->printer);
    ASSERT_EQ(dosClose(handle), 0);
    EXPECT_EQ(pcDosHandle(handle), nullptr);
    EXPECT_EQ(pcDosHandle(0), nullptr);
    EXPECT_EQ(pcDosHandle(uint16_t(kFirstDosHandle + kDosHandles)), nullptr);
}
