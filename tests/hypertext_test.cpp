// The keys a document with links or anchors adds: Tab and Shift-Tab over
// the links on the screen (paging on where none is left), Enter, the
// history of jumps (Backspace, Alt-Left, Alt-Right), G for a line; the same
// screens as before for those keys in a document without either; the
// readable form's {link NAME}words{/link}, and the anchors the record keeps
// for the source to give back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "program/key_loop.h"
#include <cstring>

#include "ravelin/commands.h"
#include "ravelin/record.h"
#include "ravelin/source_form.h"
#include "tests/machine/test_machine.h"

namespace {

constexpr uint8_t kSelected = 0x70;
constexpr uint16_t ShiftTab = 0x0F00, AltLeft = 0x9B00, AltRight = 0x9D00;

// The fixture, in the readable form: links in running text, more than nine
// of them in lines 1 to 99, one below line 99, targets far below line 99.
std::string fixtureSource() {
    std::map<int, std::string> lines = {
        {1, "{anchor top}Start: see {link one}part one{/link} and {link two}part two{/link} here."},
        {40, "Line 40 leads {link two}deep{/link} down."},
        {120, "{anchor one}Line 120, part one; back to the {link top}start{/link}."},
        {150, "{anchor two}Line 150, part two"},
        {160, "Line 160 {link}7{u}nowhere{/u}"}, // made a link to line 0 below
    };
    for (int k = 2; k <= 9; k++) lines[k] = "Line " + std::to_string(k) + " {link top}up{/link}";
    std::string source = "p\tHypertext\n";
    for (int n = 1; n <= 200; n++) {
        auto it = lines.find(n);
        source += (it == lines.end() ? "Line " + std::to_string(n) : it->second) + "\n";
    }
    return source;
}

std::string textOf(const std::string& source) {
    Diagnostics ds;
    DocumentText t = readSource(source, "fixture", SourceOptions{}, ds);
    for (const Diagnostic& d : ds) EXPECT_TRUE(d.warning) << formatDiagnostic(d);
    return t.bytes;
}

std::string screenImage(const TestMachine& m) {
    std::string image;
    for (int row = 1; row <= 25; row++)
        for (int column = 1; column <= 80; column++) {
            Cell c = m.cell(column, row);
            image += char(c.ch);
            image += char(c.attr);
        }
    return image;
}

// The text at the columns drawn in the selection's highlight.
std::string selectedText(const TestMachine& m) {
    std::string shown;
    for (int row = 2; row <= 24; row++)
        for (int column = 1; column <= 80; column++)
            if (m.cell(column, row).attr == kSelected) shown += char(m.cell(column, row).ch);
    return shown;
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
    r.selected = selectedText(r.m);
    r.bells = r.m.bells();
}

std::vector<uint16_t> typed(const std::string& s) {
    std::vector<uint16_t> k;
    for (char c : s) k.push_back(keys::ascii(c));
    return k;
}

std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint16_t> times(int n, uint16_t key) { return std::vector<uint16_t>(size_t(n), key); }

} // namespace

TEST(Hypertext, TabShiftTabEnterAndTheWayBack) {
    using namespace keys;
    std::string text = textOf(fixtureSource());
    text.replace(text.find("\x0f" "7\x03"), 2, "\x0f" "0"); // no line: the build refuses it, a record may hold it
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
    const std::string text = textOf(fixtureSource());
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
        EXPECT_TRUE(screenImage(after.m) == screenImage(before.m));
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(after.bells, 0u);
        EXPECT_TRUE(after.m.delays.empty());
        EXPECT_FALSE(after.m.cursorVisible()); // no input field opened
    }
}

TEST(Hypertext, LinkWordsInTheReadableForm) {
    struct Case {
        const char* what;
        std::string source;
        std::string text;  // as the record holds it, when accepted
        std::string fault; // part of the one refusal, when refused
    } cases[] = {
        {"words after the number between UnderlineOn and UnderlineOff",
         "{anchor a}See {link a}the top{/link} now\n", "See \x0f" "1\x03the top\x04 now\r ", ""},
        {"a link without words keeps its meaning", "{anchor a}1{link a}  Menu\n", "1\x0f" "1  Menu\r ", ""},
        {"words that begin with a digit stay apart from the number", "{anchor a}{link a}1998{/link}\n",
         "\x0f" "1\x03" "1998\x04\r ", ""},
        {"{/link} with none open", "x{/link}\n", "", "1:2: error: {/link} ends the words"},
        {"a style among the words", "{anchor a}{link a}a {b}b{/b}{/link}\n", "", "{b} among a link's words"},
        {"a second link before {/link}: the first has no words", "{anchor a}1{link a} and {link a}b{/link}\n",
         "1\x0f" "1 and \x0f" "1\x03" "b\x04\r ", ""},
        {"no words", "{anchor a}{link a}{/link}\n", "", "holds no words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Diagnostics ds;
        DocumentText t = readSource(c.source, "d", SourceOptions{}, ds);
        std::string faults;
        for (const Diagnostic& d : ds) faults += formatDiagnostic(d) + "\n";
        if (c.fault.empty()) {
            EXPECT_EQ(faults, "");
            EXPECT_EQ(t.bytes, c.text);
            // The source ravelin gives back builds the same record.
            Diagnostics again;
            EXPECT_EQ(readSource(writeReadableSource(t.bytes), "d", SourceOptions{}, again).bytes, t.bytes);
            EXPECT_TRUE(again.empty());
        } else {
            EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
            EXPECT_TRUE(hasErrors(ds));
        }
    }
}

namespace {

DocumentImage recordWithContents(const std::string& source) {
    Diagnostics ds;
    DocumentText t = readSource(source, "fixture", SourceOptions{}, ds);
    for (const Diagnostic& d : ds) EXPECT_TRUE(d.warning) << formatDiagnostic(d);
    EXPECT_FALSE(t.contents.empty());
    return fillRecord(t.bytes, kDefaultColours, t.contents);
}

std::string anchorsOnly(int anchors) {
    std::string source = "p\tAnchors\n";
    for (int n = 1; n <= 100; n++)
        source += (n % 3 == 0 && n / 3 <= anchors ? "{anchor a" + std::to_string(n) + "}Part " : "Line ") +
                  std::to_string(n) + "\n";
    return source;
}

void runRecord(Viewed& r, const DocumentImage& record, const std::vector<uint16_t>& keys) {
    r.m.config.rows = 25;
    for (uint16_t k : keys) r.m.type(k);
    ASSERT_TRUE(r.m.run(record).waiting());
    r.top = int(viewerState.lineNo) - 23 + 1;
    r.selected = selectedText(r.m);
    r.bells = r.m.bells();
}

} // namespace

TEST(Hypertext, ADocumentWithAnchorsAloneHasTheAddedKeys) {
    using namespace keys;
    // 30 anchors, on lines 3, 6, ... 90; no link in the text.
    const DocumentImage record = recordWithContents(anchorsOnly(30));
    Viewed line50, tab;
    runRecord(line50, record, typed("G50") + std::vector<uint16_t>{Enter});
    EXPECT_EQ(line50.top, 50);
    runRecord(tab, record, {TabKey, Enter});
    EXPECT_EQ(tab.top, 1);
    EXPECT_EQ(tab.selected, "");
}

TEST(Hypertext, TheRecordKeepsTheAnchorsSoThatSourceGivesThemBack) {
    const std::string source = fixtureSource();
    const DocumentImage record = recordWithContents(source);
    Diagnostics faults;
    checkRecord(record, "r", faults);
    EXPECT_TRUE(faults.empty());

    const std::string text = recordText(record), contents = recordContents(record);
    const std::string written = writeReadableSource(text, kDefaultColours, contents);
    for (const char* part : {"{anchor top}Start: see {link one}part one{/link} and {link two}part two{/link}",
                             "{anchor one}Line 120", "{anchor two}Line 150", "Line 2 {link top}up{/link}",
                             "Line 160 {link}7{u}nowhere{/u}"})
        EXPECT_NE(written.find(part), std::string::npos) << part;
    Diagnostics ds;
    DocumentText again = readSource(written, "again", SourceOptions{}, ds);
    EXPECT_EQ(again.bytes, text);
    EXPECT_EQ(again.contents, contents);
    const DocumentImage rebuilt = fillRecord(again.bytes, kDefaultColours, again.contents);
    EXPECT_EQ(std::memcmp(&rebuilt, &record, sizeof record), 0);

    // A list that is not one ravelin writes is refused by the check.
    DocumentImage damaged = record;
    damaged.text[textLengthOf(record) + 2] = 'x';
    Diagnostics damagedFaults;
    checkRecord(damaged, "r", damagedFaults);
    ASSERT_EQ(damagedFaults.size(), 1u);
    EXPECT_NE(damagedFaults[0].message.find("contents list"), std::string::npos);
}
