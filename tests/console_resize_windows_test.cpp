// The Windows console following its window, over a fake console: the
// program runs on the test machine, and at each of its waits the window
// takes the size a reader gives it, as the console host takes it (the view
// fitted, the frame drawn), or a key is typed. What the window would show
// is then read from the view's cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/viewer_state.h"
#include "screen/screen.h"
#include "platform/windows/console_view.h"
#include "tests/machine/test_machine.h"

namespace {

using namespace keys;

constexpr uint16_t kOwn = 0x07; // the console's own colours

// One step of a reader: a key, or the window made width x height.
struct Step {
    Step(uint16_t word) : key(word) {} // NOLINT: a key as a step, in the tables
    Step(int w, int h) : width(w), height(h) {}
    uint16_t key = 0;
    int width = 0, height = 0;
};
Step window(int width, int height) { return Step(width, height); }

class FakeConsole : public TestMachine {
public:
    explicit FakeConsole(std::vector<Step> steps) : steps_(std::move(steps)) {}

    ConsoleView view{80, 25, false, kOwn};
    bool cursorShown = false;

    // The window's row (from 0) as characters, and one cell's attribute.
    std::string row(int r) const {
        std::string s;
        for (int c = 0; c < view.width(); c++) {
            uint16_t g = view.cells()[size_t(r * view.width() + c)].glyph;
            s += g < 0x80 ? char(g) : '?';
        }
        return s;
    }
    int lineOn(int r) const {
        std::string text = row(r);
        return text.rfind("Line ", 0) == 0 ? std::stoi(text.substr(5)) : 0;
    }
    uint16_t attr(int column, int r) const { return view.cells()[size_t(r * view.width() + column)].attr; }

    // As the host: the frame drawn where the program waits; a window of
    // another size is fitted and drawn at once (its buffer-size event), and
    // a new height ends the wait.
    void waitForInput() override {
        present();
        if (next_ == steps_.size()) TestMachine::waitForInput(); // no more: the program waits on
        const Step& s = steps_[next_++];
        if (s.key) {
            pcPushKey(s.key);
        } else if (view.fit(s.width, s.height)) {
            present();
            view.takeResized();
        }
    }

private:
    void present() {
        PcScreen screen = pcScreen();
        view.frame(screen);
        cursorShown = view.cursorShown(screen);
    }

    std::vector<Step> steps_;
    size_t next_ = 0;
};

bool blankOutside(const FakeConsole& m, int fromRow, int fromColumn) {
    for (int r = 0; r < m.view.height(); r++)
        for (int c = r < fromRow ? fromColumn : 0; c < m.view.width(); c++)
            if (m.view.cells()[size_t(r * m.view.width() + c)].glyph != ' ' || m.attr(c, r) != kOwn) return false;
    return true;
}

TEST(ConsoleResize, TheWindowsNewSizeRelaysThePage) {
    static DocumentImage record;
    record = makeRecord(numberedLines(245));
    const struct {
        const char* what;
        std::vector<Step> steps;
        int width, height; // the window at the end
        int rows;          // the program's screenRows
        int top;           // the line on the first text row
    } cases[] = {
        {"taller", {PgDn, window(80, 30)}, 80, 30, 30, 23},
        {"shorter", {PgDn, window(80, 24)}, 80, 24, 24, 23},
        {"wider and taller: blank columns right", {window(100, 40)}, 100, 40, 40, 1},
        {"taller than the video memory: capped", {window(80, 300)}, 80, 300, 204, 1},
        {"wider alone: the page stays", {PgDn, window(120, 25)}, 120, 25, 25, 23},
        {"too small and back", {window(60, 20), window(80, 24), window(79, 40), window(80, 30)}, 80, 30, 30, 1},
        {"too small and back at the old size", {PgDn, window(80, 23), window(80, 25)}, 80, 25, 25, 23},
        {"after the help window", {F1, window(80, 30), Space}, 80, 30, 30, 1},
        {"after a find", {ascii('F'), window(80, 30), ascii('2'), ascii('0'), ascii('0'), Enter}, 80, 30, 30, 190},
        {"then a page of the new height", {window(80, 30), PgDn}, 80, 30, 30, 28},
    };
    for (const auto& c : cases) {
        FakeConsole m(c.steps);
        ASSERT_TRUE(m.run(record).waiting()) << c.what;
        ASSERT_EQ(m.view.width(), c.width) << c.what;
        ASSERT_EQ(m.view.height(), c.height) << c.what;
        EXPECT_EQ(int(screenRows), c.rows) << c.what;
        EXPECT_EQ(m.row(0).substr(8, 5), "Title") << c.what;
        EXPECT_EQ(m.lineOn(1), c.top) << c.what;
        const std::string bottom = m.row(c.rows - 1);
        EXPECT_NE(bottom.find("Esc: quit"), std::string::npos) << c.what << ": " << bottom;
        EXPECT_EQ(bottom.substr(0, 7), " More..") << c.what;
        EXPECT_TRUE(blankOutside(m, c.rows, 80)) << c.what;
    }
}

// While a prompt or the help window holds the screen the program keeps its
// height: the window shows what fits, the rest blank.
TEST(ConsoleResize, APromptOrTheHelpWindowShowsWhatFits) {
    static DocumentImage record;
    record = makeRecord(numberedLines(245));
    {
        FakeConsole m({F1, window(80, 30)});
        ASSERT_TRUE(m.run(record).waiting());
        EXPECT_EQ(int(screenRows), 25);
        EXPECT_NE(m.row(3).find("- Help -"), std::string::npos) << m.row(3);
        EXPECT_TRUE(blankOutside(m, 25, 80));
    }
    {
        FakeConsole m({ascii('F'), window(80, 24), ascii('L')});
        ASSERT_TRUE(m.run(record).waiting());
        EXPECT_EQ(int(screenRows), 25);
        EXPECT_EQ(m.view.height(), 24);
        EXPECT_EQ(m.lineOn(23), 23) << "the page's rows that fit: " << m.row(23);
        EXPECT_TRUE(m.cursorShown) << "the field's cursor, on the row the window cannot show";
    }
}

// Below 80 x 24 one line stands in for the screen, cut to the window's
// width, the cursor hidden, and the program keeps its height.
TEST(ConsoleResize, ASmallWindowShowsANotice) {
    static DocumentImage record;
    record = makeRecord(numberedLines(245));
    const struct {
        int width, height;
        const char* notice;
    } cases[] = {
        {79, 30, "Make the window at least 80 x 24 to read on (it is 79 x 30)"},
        {120, 23, "Make the window at least 80 x 24 to read on (it is 120 x 23)"},
        {30, 10, "Make the window at least 80 x "},
    };
    for (const auto& c : cases) {
        FakeConsole m({ascii('F'), window(c.width, c.height)});
        ASSERT_TRUE(m.run(record).waiting());
        std::string notice = c.notice;
        EXPECT_EQ(m.row(0), notice + std::string(size_t(c.width) - notice.size(), ' ')) << c.notice;
        EXPECT_TRUE(blankOutside(m, 1, c.width)) << c.notice;
        EXPECT_FALSE(m.cursorShown) << c.notice;
        EXPECT_EQ(int(screenRows), 25) << c.notice;
        EXPECT_EQ(pcTakeResize(), 0) << c.notice << ": the machine is not told of a size it cannot show";
    }
}

// A frame answers the rows that changed, for the host to write those alone;
// a window of another size is written whole.
TEST(ConsoleResize, FramesAnswerTheRowsThatChanged) {
    TestMachine m;
    m.runProcedure([] {});
    ConsoleView view(80, 25, false, kOwn);
    PcScreen screen = pcScreen();
    ConsoleRows rows = view.frame(screen);
    EXPECT_EQ((std::pair{rows.first, rows.last}), (std::pair{0, 24})) << "the first frame";
    rows = view.frame(screen);
    EXPECT_LT(rows.last, rows.first) << "nothing changed";
    uint8_t* video = pcVideo(pcActiveSegment());
    video[(5 * kScreenColumns + 3) * 2] = 'x';
    video[(9 * kScreenColumns + 79) * 2 + 1] = 0x1E;
    rows = view.frame(screen);
    EXPECT_EQ((std::pair{rows.first, rows.last}), (std::pair{5, 9}));
    EXPECT_EQ(view.cells()[5 * 80 + 3].glyph, 'x');
    EXPECT_FALSE(view.fit(80, 25)) << "the same size";
    EXPECT_TRUE(view.fit(90, 25));
    EXPECT_FALSE(view.takeResized()) << "the same height";
    rows = view.frame(screen);
    EXPECT_EQ((std::pair{rows.first, rows.last}), (std::pair{0, 24})) << "another size";
    EXPECT_TRUE(view.fit(90, 26));
    EXPECT_TRUE(view.takeResized());
    EXPECT_FALSE(view.takeResized()) << "taken once";
}

} // namespace
