// Links: digit picks on a menu page, Alt-1..Alt-9, Alt-0 and the main menu,
// and targets that are no line of the document. Each case types its keys on
// the test machine and compares the page with the one shown before the last
// key.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/line_index.h"
#include "tests/machine/test_machine.h"
#include "program/key_loop.h"

namespace {

// A document of numbered lines "Line n", with some lines replaced.
std::string document(int lines, const std::map<int, std::string>& replaced = {}) {
    std::string t = "p\tLinks\r";
    for (int i = 1; i <= lines; i++) {
        auto it = replaced.find(i);
        t += (it == replaced.end() ? "Line " + std::to_string(i) : it->second) + "\r";
    }
    return t + " ";
}

struct Shown {
    std::string screen;
    uint16_t lineNo = 0;
    uint16_t lineCount = 0;
    unsigned bells = 0;
    std::vector<uint32_t> delays;
    std::vector<std::string> messages;
};

Shown runKeys(const std::string& text, const std::vector<uint16_t>& keys, uint8_t rows, uint16_t textLength,
              TestMachine& m) {
    DocumentImage record = makeRecord(text);
    if (textLength) {
        record.textLength[0] = uint8_t(textLength);
        record.textLength[1] = uint8_t(textLength >> 8);
    }
    m.config.rows = rows;
    for (uint16_t k : keys) m.type(k);
    EXPECT_TRUE(m.run(record).waiting());
    return Shown{m.screenImage(rows), uint16_t(viewerState.lineNo), uint16_t(viewerState.lineCount), m.bells(), m.delays,
                 m.bottomRowAtDelay};
}

uint16_t key(char digit) { return keys::ascii(digit); }

constexpr int Nothing = 0;  // the page stays as it was, silently
constexpr int Invalid = -1; // the bell and "Invalid line number"; the page stays

struct Case {
    const char* what;
    std::string text;
    std::vector<uint16_t> keys; // the last one is the link key
    int expect;                 // the line on the top text row, Nothing or Invalid
    int menuRow = 0;            // Alt-0: the row where the line starting "Menu" stands
    uint8_t rows = 25;
    uint16_t textLength = 0; // 0: the text's own length
};

std::string tenMarkers() {
    std::map<int, std::string> lines;
    for (int k = 1; k <= 9; k++) lines[k] = "Item\x0f" + std::to_string(100 + k);
    lines[10] = "More 5\x0f" "110"; // the tenth marker: not recorded
    return document(120, lines);
}

const std::string threeLinks = document(60, {{3, "1\x0f" "20 2\x0f" "30 3\x0f" "40"}});

TEST(Links, MenuPages) {
    using namespace keys;
    const Case cases[] = {
        // Digit picks: a label, any style codes, then a LinkMark.
        {"label, BoldOff, link 45", document(60, {{3, "1\x05\x0f" "45 Accounts"}}), {key('1')}, 45},
        {"key 2 on the same line", document(60, {{3, "1\x05\x0f" "45 Accounts"}}), {key('2')}, Nothing},
        {"a blank between label and marker", document(60, {{3, "3 \x0f" "45"}}), {key('3')}, Nothing},
        {"a blank stops one label, a later one qualifies",
         document(60, {{3, "3 \x0f" "45"}, {5, "3\x06\x03\x0f" "50"}}), {key('3')}, 50},
        {"two items labelled 3: the first in text order",
         document(60, {{4, "Accounts ........ 3\x0f" "40"}, {6, "3\x0f" "50"}}), {key('3')}, 40},
        {"a label digit twice before the marker", document(60, {{3, "77\x0f" "33"}}), {key('7')}, 33},
        {"link to the last line of a 30-line document", document(30, {{2, "1\x0f" "30"}}), {key('1')}, 30},
        {"target 0", document(60, {{3, "1\x0f" "0"}}), {key('1')}, Invalid},
        {"target past lineCount", document(60, {{3, "1\x0f" "61"}}), {key('1')}, Invalid},
        {"target lineCount", document(60, {{3, "1\x0f" "60"}}), {key('1')}, 60},
        {"a letter after the marker", document(60, {{3, "1\x0fx"}}), {key('1')}, Invalid},
        {"a marker at the line end", document(60, {{3, "1\x0f"}}), {key('1')}, Invalid},
        {"000012: only 00001 counts", document(60, {{30, "1\x0f" "000012"}}), {PgDn, key('1')}, 1},
        {"a digit inside a hidden target is a label", document(60, {{3, "see\x0f" "12\x0f" "40"}}), {key('2')}, 40},
        {"a digit inside a hidden target with no marker after it",
         document(60, {{3, "see\x0f" "12\x0f" "40"}}), {key('1')}, Nothing},
        {"a label below the bottom text row", document(60, {{24, "1\x0f" "50"}}), {key('1')}, Nothing},
        {"the same label on the bottom text row", document(60, {{24, "1\x0f" "50"}}), {Down, key('1')}, 50},
        {"a label above the top text row", document(60, {{22, "1\x0f" "50"}}), {PgDn, key('1')}, Nothing},
        {"43 rows: a label on the top text row", document(60, {{1, "1\x0f" "50"}}), {key('1')}, 50, 0, 43},
        {"43 rows: a label on the bottom text row", document(60, {{41, "1\x0f" "50"}}), {key('1')}, 50, 0, 43},
        {"43 rows: a label below the bottom text row", document(60, {{42, "1\x0f" "50"}}), {key('1')}, Nothing, 0,
         43},
        {"a tenth marker, followed by its label", tenMarkers(), {key('5')}, 110},
        {"a marker in line 100, followed by its label", document(120, {{100, "Late 4\x0f" "20"}}),
         {End, key('4')}, 20},

        // Alt-1..Alt-9: the recorded links, from any page.
        {"Alt-5 with three links", threeLinks, {alt(5)}, Nothing},
        {"Alt-3 with three links", threeLinks, {alt(3)}, 40},
        {"Alt-1 from the last page", threeLinks, {End, alt(1)}, 20},
        {"Alt-9 with ten markers", tenMarkers(), {alt(9)}, 109},
        {"Alt-1 with only a marker in line 100", document(120, {{100, "Late 4\x0f" "20"}}), {alt(1)}, Nothing},
        {"Alt-0 with only a marker in line 100", document(120, {{100, "Late 4\x0f" "20"}}), {PgDn, alt(0)},
         Nothing},
        {"Alt-1 to target 0", document(60, {{3, "\x0f" "0"}}), {alt(1)}, Invalid},

        // Alt-0: the page begins with line i - 8 or line 1, i being the line
        // after the main menu (the menu's own when its marker comes first).
        {"Alt-0, main menu on line 3", document(60, {{3, "Menu 1\x0f" "30"}}), {End, alt(0)}, 1, 4},
        {"Alt-0, main menu on line 9", document(60, {{9, "Menu 1\x0f" "30"}}), {End, alt(0)}, 2, 9},
        {"Alt-0, main menu on line 20", document(60, {{20, "Menu 1\x0f" "30"}}), {End, alt(0)}, 13, 9},
        {"Alt-0, line 20 starts with the marker", document(60, {{20, "\x0f" "30Menu"}}), {End, alt(0)}, 12, 10},
        {"Alt-0, main menu on the last line but one", document(60, {{59, "Menu 1\x0f" "30"}}), {alt(0)}, 52, 9},
        {"Alt-0, the last line but one starts with the marker", document(60, {{59, "\x0f" "30Menu"}}),
         {alt(0)}, 51, 10},
        {"Alt-0, main menu on the last line", document(60, {{60, "Menu 1\x0f" "30"}}), {alt(0)}, 53, 9},
        {"Alt-0, the last line starts with the marker", document(60, {{60, "\x0f" "30Menu"}}), {alt(0)}, 52, 10},

        // Records that are not well-formed: nothing past lastPos is read.
        // "pT\rA\rB\r1\x06" ends at lastPos; a marker and digit lie beyond it.
        {"style codes after a label run to lastPos", "pT\rA\rB\r1\x06\x0f" "3 ", {key('1')}, Nothing, 0, 25, 10},
        // "pT\rA\rB\r1\x0f" ends at lastPos with the marker; its digit lies beyond.
        {"a marker at lastPos", "pT\rA\rB\r1\x0f" "3 ", {key('1')}, Invalid, 0, 25, 10},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int r = c.rows - 2;
        TestMachine before;
        std::vector<uint16_t> earlier(c.keys.begin(), c.keys.end() - 1);
        const Shown was = runKeys(c.text, earlier, c.rows, c.textLength, before);
        TestMachine m;
        const Shown now = runKeys(c.text, c.keys, c.rows, c.textLength, m);

        if (c.expect == Nothing || c.expect == Invalid) {
            EXPECT_EQ(now.lineNo, was.lineNo);
            EXPECT_TRUE(now.screen == was.screen) << "the screen changed";
            if (c.expect == Nothing) {
                EXPECT_EQ(now.bells, 0u);
                EXPECT_TRUE(now.delays.empty());
            } else {
                EXPECT_EQ(now.bells, 1u);
                EXPECT_EQ(now.delays, std::vector<uint32_t>{2000});
                ASSERT_EQ(now.messages.size(), 1u);
                EXPECT_EQ(now.messages[0].substr(0, 20), "Invalid line number ");
                EXPECT_EQ(m.rowAttr(c.rows, 1), 0x9B); // key bar and status back after the message
            }
            continue;
        }

        const int top = c.expect;
        EXPECT_EQ(now.lineNo, top + r - 1);
        EXPECT_EQ(now.bells, 0u);
        EXPECT_TRUE(now.delays.empty());
        const std::string shownTop = "Line " + std::to_string(top);
        EXPECT_EQ(m.rowText(2, 1, int(shownTop.size()) + 1), shownTop + " ");
        for (int row = 2; row <= c.rows - 1; row++) {
            if (top + row - 2 > now.lineCount) {
                EXPECT_EQ(m.rowText(row), std::string(80, ' ')) << "row " << row;
            }
        }
        if (c.menuRow) {
            EXPECT_EQ(m.rowText(c.menuRow, 1, 4), "Menu");
        }
        std::string number = std::to_string(top + r - 1);
        EXPECT_EQ(m.rowText(c.rows, 76, 4), std::string(4 - number.size(), ' ') + number);
        EXPECT_EQ(m.rowText(c.rows, 1, 7), top + r - 1 >= now.lineCount ? " End   " : " More..");
    }
}

TEST(Links, AltDigitsInADocumentWithoutLinks) {
    for (int n = 0; n <= 9; n++) {
        SCOPED_TRACE(n);
        TestMachine before, m;
        const Shown was = runKeys(document(60), {keys::PgDn}, 25, 0, before);
        const Shown now = runKeys(document(60), {keys::PgDn, keys::alt(n)}, 25, 0, m);
        EXPECT_TRUE(now.screen == was.screen);
        EXPECT_EQ(now.lineNo, was.lineNo);
        EXPECT_EQ(now.bells, 0u);
        EXPECT_TRUE(now.delays.empty());
    }
}

// A menu page end to end: the label is drawn in the style colour without
// its marker, a pick leads to a section, and the section's own link leads
// back to the menu.
TEST(Links, MenuAndBackAgain) {
    const std::string text = document(
        80, {{2, "\x06" "1\x05\x0f" "40 Accounts  \x06" "2\x05\x0f" "60 Loans"}, {41, "Back: \x06" "9\x05\x0f" "2"}});
    TestMachine m;
    m.type(keys::ascii('2')).type(keys::Home).type(keys::ascii('1')).type(keys::ascii('9'));
    DocumentImage record = makeRecord(text);
    m.run(record);
    EXPECT_EQ(viewerState.lineNo, 2 + 22);
    EXPECT_EQ(m.rowText(2, 1, 20), "1 Accounts  2 Loans ");
    EXPECT_EQ(m.rowAttr(2, 1), 0x1E); // the label in the style colour
    EXPECT_EQ(m.rowAttr(2, 2), 0x1A);
}

} // namespace
