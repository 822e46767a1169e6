// C: the contents window of a document with named anchors, over the list
// its record carries after the text: the entries and the chosen one, the
// arrows, Enter (a jump Backspace comes back from), Esc; a long list that
// scrolls, a damaged one, and a document with links but no anchors.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "program/key_loop.h"
#include "ravelin/commands.h"
#include "ravelin/record.h"
#include "ravelin/source_form.h"
#include "tests/machine/test_machine.h"

namespace {

using namespace keys;
constexpr uint16_t AltLeft = 0x9B00;

// Three anchors (lines 1, 120, 150) and links in running text.
std::string fixtureSource() {
    std::map<int, std::string> lines = {
        {1, "{anchor top}Start: see {link one}part one{/link} and {link two}part two{/link}."},
        {120, "{anchor one}\t{b}Part one{/b}, back to the {link top}start{/link}"},
        {150, "{anchor two}Part two"},
    };
    std::string source = "p\tContents\n";
    for (int n = 1; n <= 200; n++) {
        auto it = lines.find(n);
        source += (it == lines.end() ? "Line " + std::to_string(n) : it->second) + "\n";
    }
    return source;
}

// Anchors on lines 3, 6, ... 3 * count, each line "Chapter N".
std::string manyAnchors(int count) {
    std::string source = "p\tMany\n";
    for (int n = 1; n <= 200; n++)
        source += (n % 3 == 0 && n / 3 <= count ? "{anchor a" + std::to_string(n) + "}Chapter " : "Line ") +
                  std::to_string(n) + "\n";
    return source;
}

DocumentImage recordOf(const std::string& source) {
    Diagnostics ds;
    DocumentText t = readSource(source, "fixture", SourceOptions{}, ds);
    EXPECT_FALSE(hasErrors(ds));
    EXPECT_FALSE(t.contents.empty());
    return fillRecord(t.bytes, kDefaultColours, t.contents);
}

struct Viewed {
    TestMachine m;
    int top = 0;          // the document line on the top text row once the keys are done
    std::string chosen;   // the text rows' cells in the highlight
    std::string firstRow; // text row 1 (screen row 2), blanks at the end dropped
    std::string bottom;   // the bottom row
};

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void run(Viewed& r, const DocumentImage& record, const std::vector<uint16_t>& keys) {
    r.m.config.rows = 25;
    for (uint16_t k : keys) r.m.type(k);
    ASSERT_TRUE(r.m.run(record).waiting());
    r.top = int(viewerState.lineNo) - 23 + 1;
    r.chosen = r.m.highlightedText();
    r.firstRow = trimmed(r.m.rowText(2));
    r.bottom = r.m.rowText(25);
}

} // namespace

TEST(Contents, TheWindowListsTheAnchorsAndGoesToTheChosenOne) {
    const DocumentImage record = recordOf(fixtureSource());
    const uint16_t C = ascii('C');
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        int top;            // the page once the window is closed; 0 while it is open
        std::string chosen; // the chosen entry's words, "" once the window is closed
        std::string firstRow;
    } cases[] = {
        {"C: the first entry chosen, the anchors' lines' first words", {C}, 0,
         "Start: see part one and part two.", "Start: see part one and part two."},
        {"c as C", {ascii('c')}, 0, "Start: see part one and part two.", "Start: see part one and part two."},
        {"Down: the next entry, tab and style codes left out", {C, Down}, 0, "Part one, back to the start",
         "Start: see part one and part two."},
        {"Down past the last entry stays on it", {C, Down, Down, Down, Down}, 0, "Part two",
         "Start: see part one and part two."},
        {"Up above the first stays on it", {C, Down, Up, Up}, 0, "Start: see part one and part two.",
         "Start: see part one and part two."},
        {"other keys do nothing in the window", {C, Down, PgDn, ascii('F'), TabKey}, 0,
         "Part one, back to the start", "Start: see part one and part two."},
        {"Enter goes to the chosen anchor's line", {C, Down, Down, Enter}, 150, "", "Part two"},
        {"Enter on the first entry", {PgDn, C, Enter}, 1, "", "Start: see part one and part two."},
        {"Esc closes it over the same page", {PgDn, C, Down, Esc}, 23, "", "Line 23"},
        {"Backspace after Enter: back to the page C was typed on", {PgDn, C, Down, Enter, Backspace}, 23, "",
         "Line 23"},
        {"Alt-Left as Backspace", {PgDn, C, Down, Enter, AltLeft}, 23, "", "Line 23"},
        {"Esc is no jump: Backspace then has nothing to go back to", {PgDn, C, Esc, Backspace}, 23, "", "Line 23"},
        {"opened again, the first entry is chosen", {C, Down, Esc, C}, 0, "Start: see part one and part two.",
         "Start: see part one and part two."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Viewed r;
        run(r, record, c.keys);
        if (c.top) {
            EXPECT_EQ(r.top, c.top);
        }
        EXPECT_EQ(r.chosen, c.chosen);
        EXPECT_EQ(r.firstRow, c.firstRow);
        EXPECT_EQ(r.m.bells(), 0u);
        EXPECT_FALSE(r.m.cursorVisible());
    }
}

TEST(Contents, TheWindowsScreens) {
    const DocumentImage record = recordOf(fixtureSource());
    Viewed open, closed, before;
    run(open, record, {PgDn, ascii('C'), Down});
    // Three entries on the text rows, the rest blank; the title stays.
    EXPECT_NE(open.m.rowText(1).find("Contents"), std::string::npos);
    EXPECT_EQ(open.firstRow, "Start: see part one and part two.");
    EXPECT_EQ(trimmed(open.m.rowText(3)), "Part one, back to the start");
    EXPECT_EQ(trimmed(open.m.rowText(4)), "Part two");
    for (int row = 5; row <= 24; row++) EXPECT_EQ(trimmed(open.m.rowText(row)), "") << row;
    // The bottom row names the window's keys and those a document with links adds.
    for (const char* key : {"\x18/\x19", "Enter", "Esc", "Tab", "Shift-Tab", "Bksp", "Alt-\x1b/\x1a", "G"})
        EXPECT_NE(open.bottom.find(key), std::string::npos) << key;
    EXPECT_EQ(open.bottom.size(), 80u);

    // Esc gives back the screen as it was before C, key bar and status included.
    run(before, record, {PgDn});
    run(closed, record, {PgDn, ascii('C'), Down, Esc});
    EXPECT_TRUE(closed.m.screenImage() == before.m.screenImage());
}

TEST(Contents, ALongListScrollsWithTheChosenEntry) {
    // 40 anchors, on lines 3 .. 120: more entries than the 23 text rows.
    const DocumentImage record = recordOf(manyAnchors(40));
    const uint16_t C = ascii('C');
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        std::string chosen, firstRow;
        int top = 0; // the page gone to; 0 while the window is open
    } cases[] = {
        {"the 23rd entry, on the last text row", std::vector<uint16_t>{C} + times(22, Down), "Chapter 69", "Chapter 3"},
        {"the 24th: the list moves up one row", std::vector<uint16_t>{C} + times(23, Down), "Chapter 72", "Chapter 6"},
        {"the last entry", std::vector<uint16_t>{C} + times(60, Down), "Chapter 120", "Chapter 54"},
        {"and back up to the top row", std::vector<uint16_t>{C} + times(60, Down) + times(22, Up), "Chapter 54",
         "Chapter 54"},
        {"above the top row: the list moves down", std::vector<uint16_t>{C} + times(60, Down) + times(23, Up),
         "Chapter 51", "Chapter 51"},
        {"Enter on an entry off the first screen", std::vector<uint16_t>{C} + times(30, Down) + std::vector<uint16_t>{Enter},
         "", "Chapter 93", 93},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Viewed r;
        run(r, record, c.keys);
        EXPECT_EQ(r.chosen, c.chosen);
        EXPECT_EQ(r.firstRow, c.firstRow);
        if (c.top) {
            EXPECT_EQ(r.top, c.top);
        }
    }
}

TEST(Contents, AListThatIsNotWhatRavelinWritesIsReadNoFurtherThanTheRecord) {
    const std::string text = numberedLines(60);
    struct Case {
        const char* what;
        std::string list;
        int top;
        unsigned bells;
    } cases[] = {
        {"an entry to no line: the bell and the message, the page back", "\x0f\x0f" "999\x03" "Far\x04\r\ra\r", 1, 1},
        {"an entry to line 0", "\x0f\x0f" "0\x03Zero\x04\r\ra\r", 1, 1},
        {"an entry with no line end, up to the record's end",
         "\x0f\x0f" "30\x03" + std::string(9000 - text.size(), 'x'), 30, 0},
        {"and one whose record ends in a LinkMark",
         "\x0f\x0f" "30\x03" + std::string(10000 - text.size() - 6, 'x') + "\x0f", 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Viewed r;
        run(r, fillRecord(text, kDefaultColours, c.list), {ascii('C'), Enter});
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.m.bells(), c.bells);
        EXPECT_EQ(r.chosen, "");
    }
}

TEST(Contents, ADocumentWithLinksButNoAnchorsKeepsItsScreensForC) {
    std::string text = "p\tLinks\r";
    for (int n = 1; n <= 60; n++) text += "Line " + std::to_string(n) + " \x0f" "40\x03on\x04\r";
    text += " ";
    Viewed before, after;
    run(before, makeRecord(text), {PgDn});
    run(after, makeRecord(text), {PgDn, ascii('C')});
    EXPECT_TRUE(after.m.screenImage() == before.m.screenImage());
}
