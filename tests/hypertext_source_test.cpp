// The readable form's {link NAME}words{/link}; the list of anchors a record
// keeps after its text, which ravelin source gives back by name; and the
// added keys in a document with anchors and no links.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "program/key_loop.h"
#include "ravelin/commands.h"
#include "ravelin/record.h"
#include "ravelin/source_form.h"
#include "tests/machine/test_machine.h"

namespace {

using keys::typed;

// Links in running text, to anchors far below line 99.
std::string fixtureSource() {
    std::map<int, std::string> lines = {
        {1, "{anchor top}Start: see {link one}part one{/link} and {link two}part two{/link} here."},
        {40, "Line 40 leads {link two}deep{/link} down."},
        {120, "{anchor one}Line 120, part one; back to the {link top}start{/link}."},
        {150, "{anchor two}Line 150, part two"},
        {160, "Line 160 {link}7{u}nowhere{/u}"},
    };
    for (int k = 2; k <= 9; k++) lines[k] = "Line " + std::to_string(k) + " {link top}up{/link}";
    std::string source = "p\tHypertext\n";
    for (int n = 1; n <= 200; n++) {
        auto it = lines.find(n);
        source += (it == lines.end() ? "Line " + std::to_string(n) : it->second) + "\n";
    }
    return source;
}

// One program run and what is read from it; runRecord fills top and highlighted after the run.
struct Viewed {
    TestMachine m;
    int top = 0;
    bool highlighted = false; // a cell of the text rows in the selection's highlight
};

} // namespace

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
        // These cases have no header line: its warning is not theirs.
        const auto noHeader = [](const Diagnostic& d) { return d.message.rfind("the document has no header line", 0) == 0; };
        // Must come before the messages are joined, or the header warning would make the accepted
        // cases fail.
        std::erase_if(ds, noHeader);
        std::string faults;
        for (const Diagnostic& d : ds) faults += formatDiagnostic(d) + "\n";
        if (c.fault.empty()) {
            EXPECT_EQ(faults, "");
            EXPECT_EQ(t.bytes, c.text);
            // The source ravelin gives back builds the same record.
            Diagnostics again;
            // Written from the bytes alone, without a contents list, so the bytes are compared and
            // the anchors' names are not.
            EXPECT_EQ(readSource(writeReadableSource(t.bytes), "d", SourceOptions{}, again).bytes, t.bytes);
            std::erase_if(again, noHeader);
            EXPECT_TRUE(again.empty());
        } else {
            EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
            // A matching message could still be a warning; this makes sure that the source is
            // refused.
            EXPECT_TRUE(hasErrors(ds));
        }
    }
}

namespace {

// Builds a record from readable source that must hold at least one anchor, since an empty contents
// list fails the test. Warnings are let through. The checks are EXPECT because ASSERT cannot be
// used in a function that returns a value.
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
    // A failed ASSERT leaves this helper but not the calling test, so top would then keep its 0.
    ASSERT_TRUE(r.m.run(record).waiting());
    // On 25 rows the page has 23 text rows and lineNo belongs to the lowest: 72 gives 72 - 23 + 1
    // = 50 on top. Copied here because the next run changes the shared viewerState.
    r.top = int(viewerState.lineNo) - 23 + 1;
    r.highlighted = !r.m.highlightedText().empty();
}

} // namespace

TEST(Hypertext, ADocumentWithAnchorsAloneHasTheAddedKeys) {
    using namespace keys;
    // 30 anchors, on lines 3, 6, ... 90; no link in the text.
    const DocumentImage record = recordWithContents(anchorsOnly(30));
    Viewed line50, tab;
    std::vector<uint16_t> goTo50 = typed("G50");
    goTo50.push_back(Enter);
    runRecord(line50, record, goTo50);
    EXPECT_EQ(line50.top, 50);
    runRecord(tab, record, {TabKey, Enter});
    EXPECT_EQ(tab.top, 1);
    EXPECT_FALSE(tab.highlighted);
}

TEST(Hypertext, TheNineDocumentsShowWhatTheyShowedForEveryAddedKey) {
    using namespace keys;
    for (const char* name : {"banklist", "instruct", "instant", "philosophy", "reportreq", "helpkeys", "intro",
                             "tactics", "agencies"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(DOCUMENTS_DIR) + "/" + name + ".txt", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Diagnostics ds;
        DocumentText t = readSource(source, name, SourceOptions{}, ds);
        ASSERT_FALSE(hasErrors(ds));
        // No anchors in these documents, which the comparison below relies on.
        EXPECT_TRUE(t.contents.empty());
        const DocumentImage record = fillRecord(t.bytes, kDefaultColours, t.contents);
        Viewed before;
        runRecord(before, record, {PgDn});
        // The casts give the braced list a single element type, without which the loop could not
        // deduce it.
        for (uint16_t key : {TabKey, uint16_t(0x0F00), Enter, Backspace, uint16_t(0x9B00), uint16_t(0x9D00),
                             ascii('G'), ascii('C')}) {
            SCOPED_TRACE(key);
            Viewed after;
            runRecord(after, record, {PgDn, key});
            EXPECT_TRUE(after.m.screenImage() == before.m.screenImage());
            EXPECT_EQ(after.m.bells(), 0u);
            // A visible cursor would mean that G had opened its input field.
            EXPECT_FALSE(after.m.cursorVisible());
        }
    }
}

TEST(Hypertext, TheRecordKeepsTheAnchorsSoThatSourceGivesThemBack) {
    const std::string source = fixtureSource();
    const DocumentImage record = recordWithContents(source);
    Diagnostics faults;
    checkRecord(record, "r", faults);
    EXPECT_TRUE(faults.empty());

    const std::string text = recordText(record), contents = recordContents(record);
    // With the contents list passed in, links and anchors come back under their names instead of
    // as line numbers.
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
    // Compares the whole image, so whatever follows the text and the list must be identical too.
    EXPECT_EQ(std::memcmp(&rebuilt, &record, sizeof record), 0);

    // A list that is not one ravelin writes is refused by the check.
    DocumentImage damaged = record;
    // The list follows the text directly, so this changes a byte of the list and leaves the text
    // intact.
    damaged.text[textLengthOf(record) + 2] = 'x';
    Diagnostics damagedFaults;
    checkRecord(damaged, "r", damagedFaults);
    // ASSERT, because the next line reads the first element.
    ASSERT_EQ(damagedFaults.size(), 1u);
    EXPECT_NE(damagedFaults[0].message.find("contents list"), std::string::npos);
}
