// F and R through whole program runs: the prompt, the scan, the page placed
// around the match, the highlight and the not-found message.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "search/find.h"
#include "tests/machine/test_machine.h"
#include "viewer/input_field.h"
#include "program/key_loop.h"

namespace {

using namespace keys;

// Text and style attributes unlike the highlight, so that it shows.
constexpr uint8_t kText = 0x17, kStyle = 0x1E, kHighlight = 0x1A, kMonoHighlight = 0x70;

// Keeps the bottom row as it stood at each wait for a key and each delay.
class WatchingMachine : public TestMachine {
public:
    std::vector<std::string> bottomRows;
    std::vector<std::string> bottomAttrs;
    std::vector<int> cursorColumns;
    void waitForInput() override {
        bottomRows.push_back(rowText(config.rows));
        std::string attrs;
        for (int col = 1; col <= 80; col++) attrs += char(rowAttr(config.rows, col));
        bottomAttrs.push_back(attrs);
        cursorColumns.push_back(cursorVisible() ? cursorColumn() : 0);
        TestMachine::waitForInput();
    }
    void sleep(uint32_t ms) override {
        bottomRows.push_back(rowText(config.rows));
        TestMachine::sleep(ms);
    }
};

const std::string kHeader = "p\tTitle\r";

DocumentImage record(const std::string& body) { return makeRecord(kHeader + body + "\r ", 0x9B, kText, kStyle); }

// F, the text, Enter.
WatchingMachine& find(WatchingMachine& m, const std::string& what) { return static_cast<WatchingMachine&>(m.type("F").type(what).type(Enter)); }

bool notFound(const TestMachine& m) { return m.delays == std::vector<uint32_t>{2000}; }

// Position in the record's text of the body's character at index i (from 0).
uint16_t bodyPos(size_t i) { return uint16_t(kHeader.size() + 1 + i); }

TEST(Find, SinglePassCases) {
    struct Case {
        std::string find, body;
        int endsAt; // index in body of the match's last character, -1: not found
    } cases[] = {
        {"AB", "XAB", 2},
        {"AB", "AAB", -1},            // the second A breaks the match and is not tried again
        {"ABAC", "ABABAC", -1},
        {"hello", "He\x06llo", 5},    // a style code inside the word
        {"hello", "say HELLO", 8},
        {"HELLO", "say Hello", 8},
        {"help me", "help\tme", -1},
        {"   ", "a\tb", -1},          // three blanks are not a tab
        {"   ", "a   b", 3},
        {"{", "[", -1},               // only a-z fold
        {"`", "@", -1},
        {"a-1", "A-1", 2},
        {"12", "x\x0F" "12 y", -1},   // a link's target digits never match
        {"12", "x\x0F" "3 12", 5},
        {"AB", "A\x0F" "5B", -1},     // a link marker breaks a match
        {"AB", "A\rB", -1},           // so does a line end
        {"X", "Xyz", 0},              // the very first character of the body
        {"AB", "xaxb\x03" "a\x04" "b", 7},
        // The PC's letters with both cases, in either direction: müller in
        // MÜLLER, ÉÇA in éça, ñåæö in ÑÅÆÖ, Ä in ä.
        {"m\x81ller", "Herr M\x9A" "LLER", 10},
        {"\x90\x80" "A", "x \x82\x87" "a", 4},
        {"\xA4\x86\x91\x94", "\xA5\x8F\x92\x99", 3},
        {"\x8E", "\x84", 0},
        {"\x83", "A", -1},           // â has no capital of its own: compared exactly
        {"\x81", "U", -1},           // nor is ü a U
        {"\xE5", "\xE4", -1},        // σ and Σ are symbols here
    };
    for (const Case& c : cases) {
        WatchingMachine m;
        find(m, c.find).run(record(c.body));
        if (c.endsAt < 0) {
            EXPECT_TRUE(notFound(m)) << c.find << " in " << c.body;
            EXPECT_EQ(viewerState.matchPos, 0) << c.find << " in " << c.body;
        } else {
            EXPECT_TRUE(m.delays.empty()) << c.find << " in " << c.body;
            EXPECT_EQ(viewerState.matchPos, bodyPos(size_t(c.endsAt))) << c.find << " in " << c.body;
        }
        EXPECT_EQ(m.bells(), 0u);
    }
}

TEST(Find, PlacesTheMatchLineOnRow12OrNearTheTop) {
    struct Case {
        std::string find;
        int line, topLine, row;
        const char* status;
    } cases[] = {
        {"Line 1", 1, 1, 2, " More.."},
        {"Line 5", 5, 1, 6, " More.."},
        {"Line 11", 11, 1, 12, " More.."},
        {"Line 12", 12, 2, 12, " More.."},
        {"Line 40", 40, 30, 12, " More.."},
        {"Line 60", 60, 50, 12, " End   "}, // the last line: blank rows below it
    };
    const DocumentImage doc = makeRecord(numberedLines(60), 0x9B, kText, kStyle);
    for (const Case& c : cases) {
        WatchingMachine m;
        find(m, c.find).run(doc);
        EXPECT_EQ(viewerState.linesOnPage, c.line) << c.find;
        EXPECT_EQ(m.rowText(2, 1, 8), ("Line " + std::to_string(c.topLine) + "   ").substr(0, 8)) << c.find;
        EXPECT_EQ(m.rowText(c.row, 1, 8), ("Line " + std::to_string(c.line) + "   ").substr(0, 8)) << c.find;
        for (int col = 1; col <= 80; col++) {
            uint8_t expected = col <= int(c.find.size()) ? kHighlight : kText;
            ASSERT_EQ(m.rowAttr(c.row, col), expected) << c.find << " column " << col;
        }
        EXPECT_EQ(m.rowText(25, 1, 7), c.status) << c.find;
    }
    WatchingMachine m;
    find(m, "Line 60").run(doc);
    for (int row = 13; row <= 24; row++) EXPECT_EQ(m.rowText(row), std::string(80, ' ')) << row;
}

TEST(Find, HighlightStandsWhereTheDrawingPutTheCharacters) {
    // Before "hit": a tab (8 columns), A, bold B, a link to line 12 (hidden),
    // C and a blank: h is drawn in column 13. The bold code inside the match
    // takes no column.
    WatchingMachine m;
    find(m, "hit").run(record("one\r\tA\x06" "B\x05\x0F" "12C h\x06i\x05t end"));
    EXPECT_EQ(m.rowText(3, 1, 20), "        ABC hit end ");
    for (int col = 1; col <= 20; col++) {
        uint8_t expected = col >= 13 && col <= 15 ? kHighlight : col == 10 ? kStyle : kText;
        EXPECT_EQ(m.rowAttr(3, col), expected) << col;
    }
}

TEST(Find, HighlightOnAMonochromeDisplay) {
    WatchingMachine m;
    m.config.adapter = PcAdapter::VgaMono;
    m.config.videoMode = 7;
    find(m, "b").run(record("a\rb c"));
    EXPECT_EQ(m.cell(1, 3).ch, 'b');
    EXPECT_EQ(m.cell(1, 3).attr, kMonoHighlight);
    EXPECT_NE(m.cell(3, 3).attr, kMonoHighlight);
}

// With the document's own colours the text is light green on blue, the
// highlight's colour: there the whole match, styled letters too, takes the
// monochrome highlight. A match wholly in the style colour keeps the usual
// one. Attributes of columns 1..16 of the match's row: t text (0x1A, as the
// usual highlight), s style, m monochrome highlight.
TEST(Find, HighlightThatWouldNotShowTakesTheMonochromeOne) {
    struct Case {
        std::string body, attrs;
    } cases[] = {
        {"say hello there", "ttttmmmmmttttttt"},
        {"say he\x06llo\x05 there", "ttttmmmmmttttttt"}, // partly styled
        {"say \x06hello there", "tttttttttsssssss"},   // all styled: the highlight shows
    };
    const std::map<char, uint8_t> attr = {{'t', 0x1A}, {'s', 0x1E}, {'m', kMonoHighlight}};
    for (const Case& c : cases) {
        WatchingMachine m;
        find(m, "hello").run(makeRecord(kHeader + "one\r" + c.body + "\r ", kDefaultColours[0], kDefaultColours[1],
                                        kDefaultColours[2]));
        for (int col = 1; col <= 16; col++)
            EXPECT_EQ(m.rowAttr(3, col), attr.at(c.attrs[size_t(col - 1)])) << c.body << " column " << col;
    }
}

TEST(Find, PromptFieldAndNotFoundMessage) {
    WatchingMachine m;
    find(m, "zq").run(record("abc"));
    // Waits: the key loop, the prompt's three keys, the key loop again.
    ASSERT_GE(m.bottomRows.size(), 4u);
    const std::string keyBar = m.bottomRows[0];
    const std::string prompt = m.bottomRows[1];
    EXPECT_EQ(prompt.substr(0, 6), "Find: ");
    EXPECT_EQ(prompt.substr(6, 28), std::string(28, ' '));
    EXPECT_EQ(prompt.substr(34), keyBar.substr(34)); // the rest keeps the key bar
    EXPECT_EQ(m.cursorColumns[1], 7);
    EXPECT_EQ(m.bottomAttrs[1].substr(0, 34), std::string(6, '\x1E') + std::string(28, '\x1F'));
    EXPECT_EQ(m.bottomRows[3].substr(6, 28), "zq" + std::string(26, ' '));
    EXPECT_EQ(m.cursorColumns[3], 9);
    // The message, during its delay, then the key bar with the status.
    EXPECT_TRUE(notFound(m));
    EXPECT_EQ(m.bottomRows[4].substr(0, 16), "    NOT FOUND   ");
    EXPECT_EQ(m.cell(1, 25).attr, 0x9B);
    EXPECT_EQ(m.rowText(25), keyBar);
    EXPECT_EQ(m.cursorColumns.back(), 0); // hidden again
    EXPECT_TRUE(findText == PString("zq"));
}

// Every cell of the screen, characters and attributes.
std::string screenCells(const TestMachine& m) {
    std::string cells;
    for (int row = 1; row <= 25; row++)
        for (int col = 1; col <= 80; col++) cells += {char(m.cell(col, row).ch), char(m.cell(col, row).attr)};
    return cells;
}

TEST(Find, NotFoundLeavesPageHighlightAndStateAsTheyWere) {
    const DocumentImage doc = makeRecord(numberedLines(60), 0x9B, kText, kStyle);
    WatchingMachine first;
    first.type(PgDn);
    find(first, "Line 30").run(doc);
    const std::string shown = screenCells(first);
    const ViewerState saved = viewerState;
    ASSERT_EQ(first.cell(1, 12).attr, kHighlight);

    WatchingMachine second;
    second.type(PgDn);
    find(second, "Line 30");
    find(second, "absent").run(doc);
    EXPECT_EQ(screenCells(second), shown);
    EXPECT_EQ(viewerState.lineNo, saved.lineNo);
    EXPECT_EQ(viewerState.pos, saved.pos);
    EXPECT_EQ(viewerState.matchPos, saved.matchPos);
    EXPECT_TRUE(notFound(second));
}

TEST(Repeat, FindsTheNextOccurrenceThatDoesNotOverlapAndDoesNotWrap) {
    const DocumentImage doc = record("xababa x aba");
    struct Step {
        const char* keys; // F: find "aba"; R: repeat; E: F with the last text confirmed
        uint16_t matchPos;
        size_t notFound;
    } steps[] = {
        {"F", bodyPos(3), 0},
        {"FR", bodyPos(11), 0}, // not the "aba" that overlaps the first
        {"FRR", bodyPos(11), 1},
        {"FRRR", bodyPos(11), 2},
        {"FRRE", bodyPos(3), 1}, // F starts from the top again
    };
    for (const Step& st : steps) {
        WatchingMachine m;
        for (const char* k = st.keys; *k; k++) {
            if (*k == 'F') find(m, "aba");
            else if (*k == 'R') m.type("r");
            else m.type("f").type(Enter);
        }
        m.run(doc);
        EXPECT_EQ(viewerState.matchPos, st.matchPos) << st.keys;
        EXPECT_EQ(m.delays.size(), st.notFound) << st.keys;
    }
}

TEST(Repeat, DoesNothingAfterEscUntilAFieldIsConfirmedAgain) {
    const DocumentImage doc = makeRecord(numberedLines(60), 0x9B, kText, kStyle);
    WatchingMachine found;
    find(found, "Line 3").run(doc);
    const std::string shown = screenCells(found);
    const uint16_t line3 = viewerState.matchPos;

    WatchingMachine cancelled;
    find(cancelled, "Line 3").type("F").type(Esc).type("R").run(doc);
    EXPECT_EQ(viewerState.matchPos, line3);
    EXPECT_TRUE(cancelled.delays.empty());
    EXPECT_EQ(screenCells(cancelled), shown);
    EXPECT_TRUE(findText == PString("Line 3"));

    WatchingMachine confirmed;
    find(confirmed, "Line 3").type("F").type(Esc).type("R").type("F").type(Enter).type("R").run(doc);
    EXPECT_EQ(viewerState.linesOnPage, 30); // "Line 30", after line 3 again
}

TEST(Repeat, WithNoFindTextOrAfterAFailedFind) {
    WatchingMachine none;
    none.type("R").run(record("abc"));
    EXPECT_TRUE(none.delays.empty());
    EXPECT_EQ(none.idleWaits, 2);

    // After a failed F, R searches the body from its start again; "abc" in
    // the header line is never reached.
    WatchingMachine failed;
    find(failed, "abc").type("R").run(makeRecord("p\tabc\rxyz\r ", 0x9B, kText, kStyle));
    EXPECT_EQ(failed.delays, (std::vector<uint32_t>{2000, 2000}));
    EXPECT_EQ(viewerState.matchPos, 0);
}

TEST(FindPrompt, StartsFromTheLastTextAndKeepsInsertModeAcrossPrompts) {
    WatchingMachine m;
    find(m, "abc").type("F").type(Ins).type(Home).type("x").type(Enter).run(record("none"));
    EXPECT_EQ(m.bottomRows[7].substr(0, 10), "Find: abc ");
    EXPECT_EQ(m.cursorColumns[7], 10);
    EXPECT_TRUE(findText == PString("xbc")); // overwritten, not inserted
    EXPECT_FALSE(insertMode);

    WatchingMachine full;
    find(full, std::string(30, 'k')).run(record("none"));
    EXPECT_TRUE(findText == PString(std::string(28, 'k').c_str()));
}

} // namespace
