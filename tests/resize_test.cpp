// A display that changes size while the program runs: at the next turn of
// the key loop the page is laid out for the new height, its top line where
// it was, the key bar and status on the last row; a prompt or the help
// window that holds the screen meanwhile keeps the old height until it ends.
#include <gtest/gtest.h>

#include <variant>

#include "document/viewer_state.h"
#include "program/key_loop.h"
#include "screen/screen.h"
#include "tests/machine/test_machine.h"

namespace {

using namespace keys;

// One step of a reader: a key, or the display changing to so many rows.
struct Rows {
    int rows;
};
using Step = std::variant<uint16_t, Rows, const char*>;

int lineOnRow(const TestMachine& m, int row) {
    std::string text = m.rowText(row);
    if (text.rfind("Line ", 0) != 0) return 0;
    return std::stoi(text.substr(5));
}

struct Laid {
    int rows, top, bottom, lineNo; // bottom: the line on the last text row, 0 blank
    bool operator==(const Laid&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Laid& l) {
    return os << l.rows << " rows, lines " << l.top << "-" << l.bottom << ", lineNo " << l.lineNo;
}

TestMachine& play(TestMachine& m, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        if (auto* k = std::get_if<uint16_t>(&s)) m.type(*k);
        else if (auto* r = std::get_if<Rows>(&s)) m.resize(r->rows);
        else m.type(std::get<const char*>(s));
    }
    return m;
}

TEST(Resize, ThePageIsLaidOutForTheNewHeight) {
    static DocumentImage longer, shorter;
    longer = makeRecord(numberedLines(245));
    shorter = makeRecord(numberedLines(10));
    const struct {
        const char* what;
        const DocumentImage* record;
        std::vector<Step> steps;
        Laid laid;
        const char* status;
    } cases[] = {
        {"taller", &longer, {PgDn, Rows{30}}, {30, 23, 50, 50}, " More.."},
        {"shorter", &longer, {PgDn, Rows{24}}, {24, 23, 44, 44}, " More.."},
        {"at the smallest and back", &longer, {Rows{24}, Rows{25}}, {25, 1, 23, 23}, " More.."},
        {"taller at the end: blank rows past it", &longer, {End, Rows{40}}, {40, 223, 0, 260}, " End   "},
        {"shorter at the end: the last line below", &longer, {End, Rows{24}}, {24, 223, 244, 244}, " More.."},
        {"then a page step of the new height", &longer, {PgDn, Rows{30}, PgDn}, {30, 50, 77, 77}, " More.."},
        {"a short document", &shorter, {Rows{30}}, {30, 1, 0, 28}, " End   "},
        {"beyond the video memory: capped", &longer, {Rows{250}}, {204, 1, 202, 202}, " More.."},
        {"a find's page, once the prompt has ended", &longer, {ascii('F'), Rows{30}, "Line 200", Enter},
         {30, 190, 217, 217}, " More.."},
        {"after the help window", &longer, {PgDn, F1, Rows{30}, Space}, {30, 23, 50, 50}, " More.."},
        {"the last of two sizes", &longer, {F1, Rows{30}, Rows{27}, Space}, {27, 1, 25, 25}, " More.."},
        {"a size undone before it was taken", &longer, {F1, Rows{30}, Rows{25}, Space}, {25, 1, 23, 23}, " More.."},
    };
    for (const auto& c : cases) {
        TestMachine m;
        ASSERT_TRUE(play(m, c.steps).run(*c.record).waiting()) << c.what;
        const int rows = c.laid.rows;
        EXPECT_EQ(screenRows, rows) << c.what;
        EXPECT_EQ((Laid{pc.rows, lineOnRow(m, 2), lineOnRow(m, rows - 1), int(viewerState.lineNo)}), c.laid) << c.what;
        EXPECT_EQ(m.rowText(1, 9, 5), "Title") << c.what;
        EXPECT_EQ(m.rowText(rows, 1, 7), c.status) << c.what;
        EXPECT_NE(m.rowText(rows).find("Esc: quit"), std::string::npos) << c.what;
        char number[8];
        std::snprintf(number, sizeof number, "%4d", c.laid.lineNo);
        EXPECT_EQ(m.rowText(rows, 76, 4), number) << c.what;
    }
}

// While a prompt or the help window holds the screen, the program keeps the
// height it laid out: the prompt stays on its row, the help window whole.
TEST(Resize, APromptOrTheHelpWindowKeepsTheOldHeightUntilItEnds) {
    static DocumentImage record;
    record = makeRecord(numberedLines(245));
    {
        TestMachine m;
        ASSERT_TRUE(play(m, {ascii('F'), Rows{30}, "Li"}).run(record).waiting());
        EXPECT_EQ(screenRows, 25);
        EXPECT_EQ(pc.rows, 25);
        EXPECT_EQ(m.rowText(25, 1, 8), "Find: Li");
    }
    {
        TestMachine m;
        ASSERT_TRUE(play(m, {F1, Rows{24}}).run(record).waiting());
        EXPECT_EQ(screenRows, 25);
        EXPECT_NE(m.rowText(4).find("- Help -"), std::string::npos);
        EXPECT_NE(m.rowText(22).find("- Press any key to exit help -"), std::string::npos);
    }
}

// Keys typed ahead of a resize are taken in order, each at the height in
// force when the key loop reads it.
TEST(Resize, KeysTypedAheadFollowTheRelay) {
    static DocumentImage record;
    record = makeRecord(numberedLines(245));
    TestMachine m;
    m.resize(30).typeAhead({Down, Down});
    ASSERT_TRUE(m.run(record).waiting());
    EXPECT_EQ((Laid{pc.rows, lineOnRow(m, 2), lineOnRow(m, 29), int(viewerState.lineNo)}), (Laid{30, 3, 30, 30}));
}

} // namespace
