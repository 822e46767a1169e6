// The key loop's navigation: which lines each key brings on screen.
#include <gtest/gtest.h>

#include "document/viewer_state.h"
#include "tests/machine/test_machine.h"
#include "viewer/page.h"
#include "program/key_loop.h"

namespace {

// The line number a text row shows ("Line n"), or 0 for a blank row.
int lineOnRow(const TestMachine& m, int row) {
    std::string text = m.rowText(row);
    if (text.rfind("Line ", 0) != 0) return 0;
    return std::stoi(text.substr(5));
}

struct Page {
    int top, bottom, lineNo;
    bool operator==(const Page&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Page& p) {
    return os << "lines " << p.top << "-" << p.bottom << ", lineNo " << p.lineNo;
}

Page pageShown(const TestMachine& m) {
    return Page{lineOnRow(m, 2), lineOnRow(m, pc.rows - 1), int(viewerState.lineNo)};
}

Page pageAfter(int lines, std::vector<uint16_t> keyWords, int rows = 25) {
    static DocumentImage record;
    record = makeRecord(numberedLines(lines));
    TestMachine m;
    m.config.rows = uint8_t(rows);
    for (uint16_t k : keyWords) m.type(k);
    EXPECT_TRUE(m.run(record).waiting());
    return pageShown(m);
}

using namespace keys;

TEST(Navigation, ALongDocumentOn25Rows) {
    const struct { std::vector<uint16_t> keys; Page page; } cases[] = {
        {{}, {1, 23, 23}},
        {{PgDn}, {23, 45, 45}},
        {{End}, {223, 245, 245}},
        {{End, PgUp}, {201, 223, 223}},
        {{End, PgUp, Up}, {200, 222, 222}},
        {{End, PgUp, Up, Home}, {1, 23, 23}},
        {{Down}, {2, 24, 24}},
        {{Down, Down, Up}, {2, 24, 24}},
        {{Up}, {1, 23, 23}},              // at the top: nothing
        {{End, Down}, {223, 245, 245}},   // at the end: nothing
        {{End, PgDn}, {223, 245, 245}},
        {{PgDn, PgDn, PgUp}, {23, 45, 45}},
        {{PgDn, PgUp}, {1, 23, 23}},
        {{PgDn, Down, PgUp}, {2, 24, 24}},  // the old top line becomes the bottom line
        {{Down, Down, PgUp}, {1, 23, 23}},  // less than a page from the top
        {{End, CtrlPgUp}, {1, 23, 23}},
        {{CtrlPgDn}, {223, 245, 245}},
    };
    for (const auto& c : cases) EXPECT_EQ(pageAfter(245, c.keys), c.page) << ::testing::PrintToString(c.keys);
}

TEST(Navigation, ThirtyLinesAndOtherRowCounts) {
    EXPECT_EQ(pageAfter(30, {PgDn}), (Page{8, 30, 30}));
    EXPECT_EQ(pageAfter(30, {PgDn, PgUp}), (Page{1, 23, 23}));
    // 50 rows: 48 text rows, a page step of 47 lines.
    EXPECT_EQ(pageAfter(245, {}, 50), (Page{1, 48, 48}));
    EXPECT_EQ(pageAfter(245, {PgDn}, 50), (Page{48, 95, 95}));
    EXPECT_EQ(pageAfter(245, {End, PgUp}, 50), (Page{151, 198, 198}));
    EXPECT_EQ(pageAfter(245, {End, Up}, 50), (Page{197, 244, 244}));
    EXPECT_EQ(pageAfter(245, {}, 24), (Page{1, 22, 22}));
}

TEST(Navigation, ADocumentNoLongerThanThePage) {
    for (uint16_t k : {Down, Up, PgDn, End, CtrlPgDn, PgUp, Home, CtrlPgUp, Space}) {
        Page p = pageAfter(10, {k});
        EXPECT_EQ(p, (Page{1, 0, 23})) << std::hex << k; // the bottom row is blank
    }
}

TEST(Navigation, UpperCasedExtendedCodesActAsOtherKeys) {
    const std::vector<uint16_t> start = {PgDn, PgDn, Down};
    const struct { uint16_t key, actsAs; } cases[] = {
        {CtrlF10, Home}, {AltF1, Up}, {AltF2, PgUp}, {AltF8, End}, {AltF9, Down},
        {AltF10, PgDn}, {ShiftF3, End}, {Space, Down}, {CtrlPgUp, Home}, {CtrlPgDn, End},
    };
    for (auto c : cases) {
        std::vector<uint16_t> a = start, b = start;
        a.push_back(c.key);
        b.push_back(c.actsAs);
        EXPECT_EQ(pageAfter(245, a), pageAfter(245, b)) << std::hex << c.key;
    }
    // Keys no table lists, and the digit 0, change nothing.
    Page before = pageAfter(245, start);
    for (uint16_t k : {CtrlHome, CtrlEnd, ascii('0'), ascii('z'), Left, Right, Ins, Del, Enter, TabKey})
        EXPECT_EQ(pageAfter(245, {PgDn, PgDn, Down, k}), before) << std::hex << k;
}

TEST(Navigation, PlainLettersAreUpperCasedButNavigateNothing) {
    // 'p' and 'P' lead to the print command, which this document has; an
    // extended scan code equal to 'P' (0x50) is Down.
    EXPECT_EQ(pageAfter(245, {ascii('p')}), (Page{1, 23, 23}));
    EXPECT_EQ(pageAfter(245, {0x5000}), (Page{2, 24, 24}));
}

TEST(Navigation, OneLineStepScrollsTheRowsAndDrawsOneRow) {
    DocumentImage record = makeRecord(numberedLines(100));
    TestMachine m;
    m.recordEvents = true;
    m.type(Down).type(Up);
    m.run(record);
    int scrollsUp = 0, scrollsDown = 0;
    for (const PcEvent& e : m.events) {
        if (e.kind != PcEventKind::Int10) continue;
        // The text rows only: rows 2 to 24, counted from 0 as 1 to 23.
        if (e.regs.ah() == 0x06 && e.regs.ch() == 1 && e.regs.dh() == 23 && e.regs.al() == 1) scrollsUp++;
        if (e.regs.ah() == 0x07 && e.regs.ch() == 1 && e.regs.dh() == 23 && e.regs.al() == 1) scrollsDown++;
    }
    EXPECT_EQ(scrollsUp, 1);
    EXPECT_EQ(scrollsDown, 1);
    EXPECT_EQ(lineOnRow(m, 2), 1);
    EXPECT_EQ(lineOnRow(m, 24), 23);
    EXPECT_EQ(m.rowText(1, 9, 5), "Title");
}

// Up on a page whose bottom rows lie past the end (a find near the end
// leaves such a page): row 2 shows the line above the former top line.
TEST(Navigation, UpDrawsTheLineAboveEvenPastTheEnd) {
    DocumentImage record = makeRecord(numberedLines(30));
    TestMachine found, up;
    for (TestMachine* m : {&found, &up}) m->type("F").type("Line 30").type(Enter);
    up.type(Up);
    found.run(record);
    ASSERT_EQ(lineOnRow(found, 2), 20); // the match on row 12
    ASSERT_EQ(found.rowText(24), std::string(80, ' '));
    up.run(record);
    EXPECT_EQ(lineOnRow(up, 2), 19);
    EXPECT_EQ(lineOnRow(up, 3), 20);
    EXPECT_EQ(viewerState.lineNo, 41);
}

} // namespace
