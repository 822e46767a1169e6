// F1: the help window drawn over the page, closed by any key, and the page
// drawn again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/machine/test_machine.h"
#include "program/key_loop.h"

namespace {

using namespace keys;

using Screen = std::vector<std::vector<Cell>>; // [row][column], both from 1

// Keeps the whole screen as it stood at each wait for a key.
class WatchingMachine : public TestMachine {
public:
    // One entry per wait, in order: the first is the page before any key, the last the screen
    // after all keys were used.
    std::vector<Screen> screens;
    // Copies the screen before handing over to the base class, so each entry shows what the keys
    // handled so far have produced.
    void waitForInput() override {
        screens.push_back(screen());
        TestMachine::waitForInput();
    }
    // Row 0 and column 0 are zero padding, so that the indexes match the 1-based screen positions;
    // sameCells skips them.
    Screen screen() const {
        Screen s(size_t(config.rows) + 1, std::vector<Cell>(81, Cell{0, 0}));
        for (int row = 1; row <= config.rows; row++)
            for (int col = 1; col <= 80; col++) s[size_t(row)][size_t(col)] = cell(col, row);
        return s;
    }
};

// Stops at the first difference and names it in where, which is left alone when the screens match.
// Both screens must have the same height, since b is indexed by the rows of a before the sizes are
// compared.
bool sameCells(const Screen& a, const Screen& b, std::string& where) {
    for (size_t row = 1; row < a.size(); row++)
        for (size_t col = 1; col <= 80; col++)
            if (a[row][col].ch != b[row][col].ch || a[row][col].attr != b[row][col].attr) {
                where = "row " + std::to_string(row) + " column " + std::to_string(col);
                return false;
            }
    return a.size() == b.size();
}

// Writes rightwards from col within one row, without wrapping, so the text must end by column 80.
// "- Help -" at column 36 fills columns 36 to 43.
void put(Screen& s, int col, int row, uint8_t attr, const std::string& text) {
    for (char ch : text) s[size_t(row)][size_t(col++)] = Cell{uint8_t(ch), attr};
}

// The page with the window laid over it, as the layout of the window says.
Screen withWindow(Screen s, bool colour, bool links, bool file) {
    // On a monochrome display only the window and heading colours change; the shadow is 0x70 on
    // both.
    const uint8_t window = colour ? 0x1F : 0x0F, heading = colour ? 0x1E : 0x0E, shadow = 0x70;
    const std::string shade(1, char(178));
    // The blank panel covers columns 15 to 64 and has to come first, because the texts below are
    // written over it. The shadow lies one column to the left and one row down, so the page still
    // shows at column 14 of row 3 and column 64 of row 23.
    for (int row = 3; row <= 22; row++) put(s, 15, row, window, std::string(50, ' '));
    for (int row = 4; row <= 22; row++) put(s, 14, row, shadow, shade);
    for (int col = 14; col <= 63; col++) put(s, col, 23, shadow, shade);
    put(s, 36, 4, heading, "- Help -");
    put(s, 19, 5, heading, "This program was created with Ravelin v5.2");
    put(s, 22, 6, heading, "117 Saltmarsh Road, Penwold, PW4 8LR");
    put(s, 20, 8, window, std::string("<P>rint : to send text to printer") + (file ? " OR file" : ""));
    put(s, 20, 10, window, "<F>ind  : find text within the document");
    put(s, 20, 12, window, "<R>epeat: repeat last find operation");
    // Only rows 14 to 17 depend on links. "menu picks" starts in column 37 to stand under the text
    // after the colon: 20 plus the 17 characters of "Alt-1 .. Alt-9 : ".
    if (links) {
        put(s, 20, 14, window, "Alt-0   : move to main menu");
        put(s, 20, 16, window, "Alt-1 .. Alt-9 : move directly to main");
        put(s, 37, 17, window, "menu picks");
    } else {
        put(s, 20, 14, window, "Home    : go to start of document");
        put(s, 20, 16, window, "End     : go to end of document");
    }
    put(s, 19, 19, window, "Colors: run program with parameter of 0..18");
    put(s, 31, 20, window, "for different colors");
    put(s, 26, 22, heading, "- Press any key to exit help -");
    return s;
}

// A document of 40 lines whose lines run into the window's columns; with
// links, line 2 holds a link marker to line 30.
std::string document(char flag, bool links) {
    // The first byte is the flag that decides whether the window offers printing to a file: in the
    // cases below only 'f' does.
    std::string t = std::string(1, flag) + "\tHelp test\r";
    for (int i = 1; i <= 40; i++) {
        t += "Row " + std::to_string(i) + " of a text that reaches well past the middle of the screen";
        // The literal is split because the digits would otherwise be read as part of the hex
        // escape.
        if (links && i == 2) t += " \x0F" "30";
        t += "\r";
    }
    // The blank is the byte after the final line end, which is not drawn.
    return t + " ";
}

// Builds the expected screen from the page as it really stood, so a stray change outside the
// window fails as well as a wrong cell inside it.
TEST(Help, WindowCellForCell) {
    struct Case {
        PcAdapter adapter;
        uint8_t mode;
        char flag;
        bool links, colour, file;
    } cases[] = {
        {PcAdapter::VgaColour, 3, 'p', false, true, false},
        {PcAdapter::VgaColour, 3, 'f', true, true, true},
        {PcAdapter::VgaMono, 7, 'f', false, false, true},
        {PcAdapter::VgaMono, 7, '#', true, false, false},
        {PcAdapter::Mda, 7, 'p', true, false, false},
    };
    for (const Case& c : cases) {
        const DocumentImage doc = makeRecord(document(c.flag, c.links));
        WatchingMachine m;
        m.config.adapter = c.adapter;
        m.config.videoMode = c.mode;
        m.type(PgDn).type(F1).type("x").run(doc);
        // Three keys make four waits: before PgDn, before F1, with the window open, and after it
        // closed. This must hold before the entries are indexed.
        ASSERT_EQ(m.screens.size(), 4u);
        const Screen& page = m.screens[1];  // after PgDn
        const Screen& shown = m.screens[2]; // the help waits for a key
        std::string where;
        EXPECT_TRUE(sameCells(shown, withWindow(page, c.colour, c.links, c.file), where))
            << c.flag << (c.links ? " links" : "") << ": " << where;
        EXPECT_TRUE(sameCells(m.screens[3], page, where)) << "after: " << where;
    }
}

// "?" opens the same window, for terminals that keep F1; in the find
// field it is text.
TEST(Help, QuestionMarkOpensItToo) {
    const DocumentImage doc = makeRecord(document('p', false));
    WatchingMachine f1, question;
    f1.type(F1).type("x").run(doc);
    question.type("?").type("x").run(doc);
    ASSERT_EQ(question.screens.size(), 3u);
    std::string where;
    // The second screen is the open window; the third, after closing, must equal the page F1 was
    // pressed on.
    EXPECT_TRUE(sameCells(question.screens[1], f1.screens[1], where)) << where;
    EXPECT_TRUE(sameCells(question.screens[2], f1.screens[0], where)) << where;
    WatchingMachine find;
    find.type("F?").run(doc);
    EXPECT_TRUE(find.cursorVisible()); // still in the field, which holds the "?"
    // The cursor stands just after the typed character: the field starts in column 7, so the "?"
    // is there and the cursor in column 8.
    EXPECT_EQ(find.cell(find.cursorColumn() - 1, find.cursorRow()).ch, '?');
}

TEST(Help, ClosingKeyAndKeysTypedAheadAreUsedUp) {
    const DocumentImage doc = makeRecord(numberedLines(60));
    struct Case {
        const char* what;
        // Each inner list is handed to typeAhead as one batch: Esc comes in a batch after F1,
        // while the last case has four keys queued behind F1 from the start.
        std::vector<std::vector<uint16_t>> groups;
    } cases[] = {
        // An extended key whose scan code would read as F if it were left over.
        {"extended key", {{F1}, {0x4600}}},
        {"F1 again", {{F1}, {F1}}},
        {"Esc does not end the program", {{F1}, {Esc}}},
        {"keys typed while the window was drawn", {{F1, Down, PgDn, keys::ascii('F'), Enter}}},
    };
    WatchingMachine plain;
    plain.run(doc);
    const Screen before = plain.screens[0];
    for (const Case& c : cases) {
        WatchingMachine m;
        for (const auto& g : c.groups) m.typeAhead(g);
        RunResult r = m.run(doc);
        // Esc must only close the window; taken by the key loop it would have ended the run.
        EXPECT_TRUE(r.waiting()) << c.what;
        EXPECT_EQ(m.keysLeft(), 0u) << c.what;
        std::string where;
        EXPECT_TRUE(sameCells(m.screens.back(), before, where)) << c.what << ": " << where;
        // A leftover F would have opened the find prompt, which shows the cursor.
        EXPECT_FALSE(m.cursorVisible()) << c.what;
        EXPECT_EQ(viewerState.lineNo, 23) << c.what;
    }
}

TEST(Help, SamePageAfterwardsWithoutTheHighlight) {
    const DocumentImage doc = makeRecord(numberedLines(60), 0x9B, 0x17, 0x1E);
    for (const char* target : {"Line 40", "Line 60"}) {
        WatchingMachine m;
        m.type(PgDn).type(Down).type("F").type(target).type(Enter).type(F1).type(Space).run(doc);
        // The last three waits are the found page, the open window and the page drawn again, so
        // the found page is third from the end.
        const Screen& found = m.screens[m.screens.size() - 3];
        const Screen& after = m.screens.back();
        ASSERT_EQ(found[12][1].attr, 0x1A) << target; // highlighted before
        for (int row = 1; row <= 25; row++)
            for (int col = 1; col <= 80; col++) {
                ASSERT_EQ(after[size_t(row)][size_t(col)].ch, found[size_t(row)][size_t(col)].ch) << target << " " << row << "," << col;
                // Rows 2 to 24 must be wholly in the text attribute 0x17, which proves the
                // highlight is gone; the title and bottom rows are compared by character only.
                if (row >= 2 && row <= 24) {
                    ASSERT_EQ(after[size_t(row)][size_t(col)].attr, 0x17) << target << " " << row << "," << col;
                }
            }
    }
}

// Uses the same withWindow layout as for 25 rows, so a window centred or stretched for 43 rows
// would fail.
TEST(Help, StaysAtRows3To23OnATallerScreen) {
    const DocumentImage doc = makeRecord(document('p', false));
    WatchingMachine m;
    m.config.rows = 43;
    m.type(F1).type("x").run(doc);
    ASSERT_EQ(m.screens.size(), 3u);
    std::string where;
    EXPECT_TRUE(sameCells(m.screens[1], withWindow(m.screens[0], true, false, false), where)) << where;
    EXPECT_TRUE(sameCells(m.screens[2], m.screens[0], where)) << where;
    EXPECT_EQ(m.screens[0][41][1].ch, 'R'); // line 40 on the last text row
}

} // namespace
