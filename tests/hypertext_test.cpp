// The keys a document with links adds: Tab and Shift-Tab over the links on
// the screen (paging on where none is left), Enter, the history of jumps
// (Backspace, Alt-Left, Alt-Right), G for a line; and the same screens as
// before for those keys in a document without links or anchors.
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

using keys::times;
using keys::typed;

constexpr uint16_t ShiftTab = 0x0F00, AltLeft = 0x9B00, AltRight = 0x9D00;

// The fixture, as the record holds it: links in running text, their words
// between UnderlineOn and UnderlineOff after the number, more than nine of
// them in lines 1 to 99, one below line 99, targets far below line 99, and
// one whose target is no line. (hypertext_source_test.cpp builds the same
// text from the readable form.)
std::string fixtureText() {
    std::map<int, std::string> lines = {
        {1, "Start: see \x0f" "120\x03part one\x04 and \x0f" "150\x03part two\x04 here."},
        {40, "Line 40 leads \x0f" "150\x03" "deep\x04 down."},
        {120, "Line 120, part one; back to the \x0f" "1\x03start\x04."},
        {150, "Line 150, part two"},
        {160, "Line 160 \x0f" "0\x03nowhere\x04"},
    };
    for (int k = 2; k <= 9; k++) lines[k] = "Line " + std::to_string(k) + " \x0f" "1\x03up\x04";
    std::string text = "p\tHypertext\r";
    for (int n = 1; n <= 200; n++) {
        auto it = lines.find(n);
        text += (it == lines.end() ? "Line " + std::to_string(n) : it->second) + "\r";
    }
    return text + " ";
}

struct Viewed {
    TestMachine m;
    int top = 0;
    std::string selected;
    unsigned bells = 0;
};

void run(Viewed& r, const std::string& text, const std::vector<uint16_t>& keys) {
    r.m.config.rows = 25;
    for (uint16_t k : keys) r.m.type(k);
    ASSERT_TRUE(r.m.run(makeRecord(text)).waiting());
    r.top = int(viewerState.lineNo) - 23 + 1;
    r.selected = r.m.highlightedText();
    r.bells = r.m.bells();
}

} // namespace

TEST(Hypertext, TabShiftTabEnterAndTheWayBack) {
    using namespace keys;
    const std::string text = fixtureText();
    const uint16_t Tab = TabKey;
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        int top;              // the line on the top text row
        std::string selected; // the words in the highlight
        unsigned bells = 0;
    } cases[] = {
        {"Tab: the first link's words", {Tab}, 1, "part one"},
        {"Tab, Tab: the next one in running text", {Tab, Tab}, 1, "part two"},
        {"Shift-Tab goes back to the first", {Tab, Tab, ShiftTab}, 1, "part one"},
        {"Shift-Tab with none chosen: the last link on the screen", {ShiftTab}, 1, "up"},
        {"Enter follows the selected link", {Tab, Enter}, 120, ""},
        {"Enter with nothing selected does nothing", {Enter}, 1, ""},
        {"a page step ends the selection", {Tab, PgDn, Enter}, 23, ""},
        {"Backspace goes back to the page left", {Tab, Enter, Backspace}, 1, ""},
        {"Alt-Left as Backspace", {Tab, Tab, Enter, AltLeft}, 1, ""},
        {"Alt-Right goes forward again", {Tab, Enter, Backspace, AltRight}, 120, ""},
        {"back keeps a place scrolled to", {Tab, Enter, Down, Down, Backspace, AltRight}, 122, ""},
        {"with no history Backspace and Alt-Right do nothing", {PgDn, Backspace, AltRight}, 23, ""},
        {"a new jump forgets the way forward", {Tab, Enter, Backspace, Tab, Tab, Enter, AltRight}, 150, ""},
        // Ten links on the first page (two in line 1, one in each of 2..9):
        // the eleventh Tab pages on to the one in line 40.
        {"the tenth link", times(10, Tab), 1, "up"},
        {"past the last link on the screen: the next page that holds one", times(11, Tab), 23, "deep"},
        {"and Enter follows it below line 99", times(11, Tab) + std::vector<uint16_t>{Enter}, 150, ""},
        {"Shift-Tab pages back", times(11, Tab) + std::vector<uint16_t>{ShiftTab}, 1, "up"},
        {"from line 120 Tab reaches the link below line 99", {End, Home, Tab, Enter, Tab}, 120, "start"},
        {"a link to no line: the bell, and the page stays",
         typed("G160") + std::vector<uint16_t>{Enter, Tab, Enter}, 160, "nowhere", 1},
        {"past the last link Tab does nothing more", typed("G160") + std::vector<uint16_t>{Enter, Tab, Tab}, 160,
         "nowhere"},
        {"End: no link below, none on the screen", {End, Tab}, 178, ""},
        {"two jumps, back twice", {Tab, Enter, Tab, Enter, Backspace, Backspace}, 1, ""},
        {"Alt-1 remembers the jump", {PgDn, alt(1), Backspace}, 23, ""},
        {"Alt-0 remembers the jump", {End, alt(0), Backspace}, 178, ""},
        // G: the input field for a line number, by the go-to-line rules.
        {"G 150", typed("G150") + std::vector<uint16_t>{Enter}, 150, ""},
        {"G 150, then back", typed("g150") + std::vector<uint16_t>{Enter, Backspace}, 1, ""},
        {"G with Esc does nothing", typed("G150") + std::vector<uint16_t>{Esc}, 1, ""},
        {"G 0: Invalid line number", typed("G0") + std::vector<uint16_t>{Enter}, 1, "", 1},
        {"G past the last line", typed("G201") + std::vector<uint16_t>{Enter}, 1, "", 1},
        {"G and a letter", typed("G1x") + std::vector<uint16_t>{Enter}, 1, "", 1},
        {"G 200: the last line on top", typed("G200") + std::vector<uint16_t>{Enter}, 200, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Viewed r;
        run(r, text, c.keys);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.selected, c.selected);
        EXPECT_EQ(r.bells, c.bells);
    }
}

TEST(Hypertext, TheHistoryKeepsTheLast64Jumps) {
    const std::string text = fixtureText();
    // 70 jumps by G: to lines 2, 3, ... 71.
    std::vector<uint16_t> k;
    for (int n = 2; n <= 71; n++) {
        k = k + typed("G");
        k = k + typed(std::to_string(n));
        k.push_back(keys::Enter);
    }
    Viewed back64, back65, forward;
    run(back64, text, k + times(64, keys::Backspace));
    EXPECT_EQ(back64.top, 71 - 64);
    run(back65, text, k + times(65, keys::Backspace));
    EXPECT_EQ(back65.top, 71 - 64);
    run(forward, text, k + times(64, keys::Backspace) + times(70, AltRight));
    EXPECT_EQ(forward.top, 71);
}

TEST(Hypertext, ADocumentWithoutLinksShowsWhatItShowedForEveryAddedKey) {
    using namespace keys;
    const std::string text = numberedLines(60);
    for (uint16_t key : {TabKey, ShiftTab, Enter, Backspace, AltLeft, AltRight, ascii('G'), ascii('g'), ascii('C'),
                         ascii('c')}) {
        SCOPED_TRACE(key);
        Viewed before, after;
        run(before, text, {PgDn});
        run(after, text, {PgDn, key});
        EXPECT_TRUE(after.m.screenImage() == before.m.screenImage());
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(after.bells, 0u);
        EXPECT_TRUE(after.m.delays.empty());
        EXPECT_FALSE(after.m.cursorVisible()); // no input field opened
    }
}

