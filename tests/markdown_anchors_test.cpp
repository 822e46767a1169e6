// Markdown's headings as anchors named as the web names them, its links to
// them as link words that reach them in the program, and the anchors' list
// of a large record, which ravelin source gives back by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/large_record.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "program/key_loop.h"
#include "ravelin/carried_source.h"
#include "ravelin/commands.h"
#include "ravelin/contents_list.h"
#include "ravelin/record.h"
#include "ravelin/source_form.h"
#include "ravelin/text_out.h"
#include "tests/machine/test_machine.h"
#include "tests/ravelin_test_support.h"

namespace {

const std::string kFixtures = std::string(DOCUMENTS_DIR) + "/../tests/markdown/";

DocumentText readMarkdown(const std::string& source, std::string& faults) {
    SourceOptions o;
    o.from = SourceForm::Markdown;
    Diagnostics ds;
    DocumentText t = readSource(source, "m.md", o, ds);
    for (const Diagnostic& d : ds) faults += formatDiagnostic(d) + "\n";
    return t;
}

std::string namesOf(const std::string& contents) {
    std::vector<NamedLine> anchors;
    if (!readContentsList(contents, anchors)) return "(no list)";
    std::string names;
    for (const NamedLine& a : anchors) names += (names.empty() ? "" : " ") + a.name;
    return names;
}

// A screen row as UTF-8, blanks at its end left out.
std::string shownRow(const TestMachine& m, int row) {
    std::string s;
    for (char c : m.rowText(row)) appendUtf8(s, cp437::glyph(uint8_t(c)));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

} // namespace

// The names the record keeps: the web's, or where a name of the web is no
// name of the record's (a character other than ASCII's, too long, digits
// alone) the nearest that no other heading has, with one warning. The
// readable form that ravelin source --record writes reads them back.
TEST(MarkdownAnchors, HeadingsAreNamedAsTheWebNamesThemWhereTheRecordCan) {
    const std::string longHeading = "A heading whose name on the web is longer than any name the record keeps";
    struct Case {
        const char* what;
        std::string source;
        std::string names;
        std::string warning; // a part of the one warning, "" for none
    } cases[] = {
        {"duplicates get -1, -2", "# Setup\n## Setup\n### Setup\n", "setup setup-1 setup-2", ""},
        {"a digit first, punctuation gone, blanks as -", "# 1. Introduction\n## C++ & you\n## -c cmd\n",
         "1-introduction c--you -c-cmd", ""},
        {"markup gone, its words kept", "# *Fast* `grep` [here](#fast-grep-here)\n", "fast-grep-here", ""},
        {"accents: the letter without it", "# \xC3\x89mile's caf\xC3\xA9\n", "emiles-cafe",
         "1 anchor is named otherwise than on the web, for a name here is ASCII letters, digits, - _ and . (at most "
         "55, not digits alone nor line-N): the first, \"\xC3\xA9miles-caf\xC3\xA9\", is \"emiles-cafe\""},
        {"too long: cut to 55", "# " + longHeading + "\n", "a-heading-whose-name-on-the-web-is-longer-than-any-name",
         "the first, \"a-heading-whose-name-on-the-web-is-longer-than-any-name-the-record-keeps\""},
        {"no letter the record has", "# \xD0\x92\xD0\xB2\xD0\xB5\xD0\xB4\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5\n## !!\n",
         "section section-1", "2 anchors are named otherwise"},
        {"digits alone", "# 2024\n", "section-2024", "the first, \"2024\", is \"section-2024\""},
        {"the page's name of a line", "# Line 5\n## Line 5a\n", "section-line-5 line-5a", "the first, \"line-5\""},
        // Anchors written in HTML keep their names, and come first; one after the last text marks no line.
        {"HTML anchors", "<a name=\"Old\"></a>\n# Setup\n\nText <A ID='x-1'>here</a>, <a href=\"#Old\" name=setup>a</a>.\n\n<a id=\"end\"></a>\n",
         "setup-1 Old x-1 setup", "8 pieces of HTML, left out"},
        {"an HTML anchor on an e-mail address that shows as mailto:", "<a name=\"old\"></a>\n## d@e.org x\n\n[a](#old)\n",
         "deorg-x old", "2 pieces of HTML"},
        // The web's own names are kept first; a fitted name gives way to them.
        {"a fitted name that another heading has", "# Caf\xC3\xA9\n# Cafe\n", "cafe-1 cafe",
         "the first, \"caf\xC3\xA9\", is \"cafe-1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string faults;
        DocumentText t = readMarkdown(c.source, faults);
        EXPECT_EQ(namesOf(t.contents), c.names);
        if (c.warning.empty()) {
            EXPECT_EQ(faults, "");
        } else {
            EXPECT_NE(faults.find(c.warning), std::string::npos) << faults;
            EXPECT_NE(faults.find("warning: "), std::string::npos) << faults;
            EXPECT_EQ(faults.find("error"), std::string::npos) << faults;
        }
        // The record's readable form keeps the names and builds the same record.
        const std::string readable = writeReadableSource(t.bytes, nullptr, t.contents);
        Diagnostics again;
        DocumentText back = readSource(readable, "back", SourceOptions{}, again);
        EXPECT_FALSE(hasErrors(again)) << readable;
        EXPECT_EQ(back.bytes, t.bytes);
        EXPECT_EQ(back.contents, t.contents);
    }
}

// The fixture's links in running text carry their words, in bold text too,
// one broken over two lines, to headings named by the web's names (a digit
// first, %-escaped accents, a second heading of one name, one too long for
// the record); Tab selects each in turn and Enter brings its heading to the
// top row. The web and mail addresses stand in the text.
TEST(MarkdownAnchors, LinksCarryTheirWordsAndReachTheirHeadings) {
    const std::string source = readFile(kFixtures + "links.md");
    ASSERT_FALSE(source.empty());
    std::string faults;
    DocumentText t = readMarkdown(source, faults);
    EXPECT_EQ(faults.find("error"), std::string::npos) << faults;
    EXPECT_EQ(namesOf(t.contents), "links-and-the-headings-they-reach installation old-install 1-introduction emiles-cafe "
                                   "installation-1 a-heading-whose-name-on-the-web-is-longer-than-any-name");
    EXPECT_EQ(faults.find("link to no heading"), std::string::npos) << faults;
    const DocumentImage record = fillRecord(t.bytes, kDefaultColours, t.contents);

    TestMachine shown;
    ASSERT_TRUE(shown.run(record).waiting());
    EXPECT_EQ(shownRow(shown, 5), "See Installing first, then the introduction, the caf\xC3\xA9, bold Again words and a");
    EXPECT_EQ(shownRow(shown, 6), "long way down.");
    EXPECT_EQ(shownRow(shown, 9), "one link.");
    EXPECT_EQ(shownRow(shown, 11), "Mail the desk <mailto:desk@example.org> or mailto:desk@example.org; read");
    EXPECT_EQ(shownRow(shown, 12), "https://example.org/guide.");
    EXPECT_EQ(shown.cell(5, 5).attr, 0x1E); // the link's words in the style colour
    EXPECT_EQ(shown.cell(16, 5).attr, 0x1A); // "first" after them in the text's

    struct Case {
        int tabs;
        const char* top; // the top text row after Enter
    } cases[] = {
        {1, "Installation"},
        {2, "1. Introduction"},
        {3, "\xC3\x89mile's caf\xC3\xA9"},
        {4, "Installation"}, // the second of that name: "The same heading again." below it
        {5, "A heading whose name on the web is longer than any name the record keeps"},
        {6, "A heading whose name on the web is longer than any name the record keeps"},
        {7, "Installation"}, // "two halves of"
        {8, "Installation"}, // "one link"
        {9, "Installation"}, // to the anchor written in HTML above it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabs);
        TestMachine m;
        for (int k = 0; k < c.tabs; k++) m.type(keys::TabKey);
        m.type(keys::ascii('\r'));
        ASSERT_TRUE(m.run(record).waiting());
        EXPECT_EQ(shownRow(m, 2), c.top);
        if (c.tabs == 4) {
            EXPECT_EQ(shownRow(m, 5), "The same heading again.");
        }
        if (c.tabs == 1) {
            EXPECT_EQ(shownRow(m, 5), "Run the installer.");
        }
    }
}

// A large record keeps its anchors' list after its text, where no viewer
// of the text reads: the program shows and follows it as before, its
// contents window lists it, info calls it sound,
// ravelin source gives the names back and builds the same program again,
// and a damaged list is refused.
TEST(MarkdownAnchors, ALargeRecordKeepsItsAnchors) {
    std::string source = "{header f}Large\nSee {link far}the far part{/link} below.\n";
    for (int n = 2; n <= 7200; n++) source += (n == 7100 ? "{anchor far}Line 7100, far down" : "Line " + decimal(n)) + "\n";
    const std::string dir = scratchDirectory();
    writeFile(dir + "/large.txt", source);
    CommandRun b = runRavelin("build " + dir + "/large.txt -o " + dir + "/large");
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(b.err, "");
    const std::string program = readFile(dir + "/large");
    const std::string record = program.substr(readFile(TEMPLATE_FILE).size());
    ASSERT_EQ(largeRecordFault(reinterpret_cast<const uint8_t*>(record.data()), record.size()), nullptr);
    EXPECT_EQ(namesOf(largeRecordContents(record)), "far");

    TestMachine m;
    m.type(keys::TabKey).type(keys::ascii('\r'));
    ASSERT_TRUE(m.runLarge(record).waiting());
    EXPECT_EQ(shownRow(m, 2), "Line 7100, far down");
    // The program reads the list too: C shows its one entry, Enter goes there.
    TestMachine window, chosen;
    window.type(keys::ascii('C'));
    ASSERT_TRUE(window.runLarge(record).waiting());
    EXPECT_EQ(shownRow(window, 2), "Line 7100, far down");
    EXPECT_EQ(shownRow(window, 3), "");
    chosen.type(keys::ascii('C')).type(keys::ascii('\r'));
    ASSERT_TRUE(chosen.runLarge(record).waiting());
    EXPECT_EQ(shownRow(chosen, 2), "Line 7100, far down");
    EXPECT_EQ(shownRow(chosen, 3), "Line 7101");

    for (const char* target : {"linux-x86_64", "web"}) {
        SCOPED_TRACE(target);
#ifndef WEB_DIR
        if (std::string(target) == "web") continue;
#endif
        const std::string out = dir + "/edition-" + target;
        ASSERT_EQ(runRavelin("build --target " + std::string(target) + " " + dir + "/large.txt -o " + out).exitCode, 0);
        CommandRun info = runRavelin("info " + out);
        EXPECT_EQ(info.exitCode, 0) << info.err;
        CommandRun back = runRavelin("source " + out);
        ASSERT_EQ(back.exitCode, 0) << back.err;
        EXPECT_TRUE(back.out == source);
    }
    // The readable form is the source itself: nothing carried, so the names come from the list.
    EXPECT_EQ(withoutCarriedSource(program), program);
    writeFile(dir + "/back.txt", runRavelin("source " + dir + "/large").out);
    ASSERT_EQ(runRavelin("build " + dir + "/back.txt -o " + dir + "/again").exitCode, 0);
    EXPECT_TRUE(readFile(dir + "/again") == program);

    // A name of the list changed to no name: refused, where the viewer would still show the text.
    std::string damaged = program;
    damaged[damaged.size() - 2] = '!';
    writeFile(dir + "/damaged", damaged);
    CommandRun info = runRavelin("info " + dir + "/damaged");
    EXPECT_NE(info.exitCode, 0);
    EXPECT_NE(info.err.find("the contents list after the large record's text is damaged"), std::string::npos) << info.err;
    std::filesystem::remove_all(dir);
}
