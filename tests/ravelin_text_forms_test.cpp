// Plain text and Markdown as the author has them: what they lay out to, on
// the screen and in the text out, the faults they get, and the texts of
// this machine that build with no edit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/cp437.h"
#include "ravelin/commands.h"
#include "ravelin/markdown_form.h"
#include "ravelin/text_out.h"
#include "tests/machine/test_machine.h"
#include "tests/ravelin_test_support.h"

namespace {

const std::string kFixtures = std::string(DOCUMENTS_DIR) + "/../tests/markdown/";

struct Read {
    std::string text;   // the record's text
    std::string faults; // one "line:column: error|warning: message" a line
    bool errors = false;
};

Read read(const std::string& source, const std::string& file, SourceOptions o = {}) {
    Diagnostics ds;
    Read r;
    r.text = readSource(source, file, o, ds).bytes;
    for (const Diagnostic& d : ds) r.faults += formatDiagnostic(d).substr(file.size() + 1) + "\n";
    r.errors = hasErrors(ds);
    return r;
}

SourceOptions from(SourceForm form, bool strict = false) {
    SourceOptions o;
    o.from = form;
    o.strict = strict;
    return o;
}

// A screen row as UTF-8, blanks at its end left out.
std::string shownRow(const TestMachine& m, int row) {
    std::string s;
    for (char c : m.rowText(row)) appendUtf8(s, cp437::glyph(uint8_t(c)));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

// The fixture holds every construct the Markdown layout knows: its text out
// is the expected file, line for line, and its screen shows those lines
// with the styles in the style colour; the contents list is a menu whose
// digits lead to the headings, the second of two of one name included.
TEST(MarkdownForm, EveryConstructOnScreenAndInTextOut) {
    const std::string source = readFile(kFixtures + "every_construct.md");
    const std::string expected = readFile(kFixtures + "every_construct.txt");
    ASSERT_FALSE(source.empty());
    ASSERT_FALSE(expected.empty());

    Read r = read(source, "every_construct.md");
    EXPECT_FALSE(r.errors) << r.faults;
    EXPECT_EQ(r.faults,
              "3:1: warning: 3 pieces of HTML, left out, the first here (--strict refuses it)\n"
              "5:51: warning: the character U+2014 (\u2014) has no CP437 form and is written as \"-\": 2 times, the "
              "first here (--strict refuses it)\n"
              "5:59: warning: the character U+0159 (\u0159) has no CP437 form and is written as \"r\": 1 time, the "
              "first here (--strict refuses it)\n"
              "35:77: warning: 1 line of code wider than the screen, cut at its edge, the first here (--strict "
              "refuses it)\n");

    // The text out of the program built from it.
    const std::string dir = scratchDirectory();
    CommandRun b = runRavelin("build " + kFixtures + "every_construct.md -o " + dir + "/fixture");
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(commandOutput(dir + "/fixture | cat"), expected);

    // The first screen: the body's first lines, below the title bar.
    const std::vector<std::string> lines = linesOf(expected);
    TestMachine m;
    DocumentImage record = makeRecord(r.text);
    ASSERT_TRUE(m.run(record).waiting());
    const int rows = m.config.rows;
    for (int row = 2; row < rows; row++) EXPECT_EQ(shownRow(m, row), lines[size_t(row - 1)]) << "row " << row;
    EXPECT_EQ(m.rowAttr(2, 1), 0x1E);  // the heading
    EXPECT_EQ(m.rowAttr(5, 1), 0x1A);  // "A paragraph with"
    EXPECT_EQ(m.rowAttr(5, 18), 0x1E); // "italic"
    EXPECT_EQ(m.rowAttr(5, 24), 0x1A); // ", "

    // The menu's digits: 2 to the first "Lists", 4 to the second.
    struct Pick {
        char digit;
        std::string top, below;
    } picks[] = {{'1', "1. Introduction", std::string(80, ' ')}, {'2', "Lists", ""}, {'3', "Tables and more", ""},
                 {'4', "Lists", "A second heading of the same name, bold in HTML."}};
    for (const Pick& p : picks) {
        TestMachine pick;
        pick.type(keys::ascii(p.digit));
        ASSERT_TRUE(pick.run(record).waiting());
        EXPECT_EQ(shownRow(pick, 2), p.top) << p.digit;
        EXPECT_EQ(pick.rowAttr(2, 1), 0x1E) << p.digit;
        if (p.digit == '4') {
            EXPECT_EQ(shownRow(pick, 4), p.below);
        }
    }
}

// The layout's cases, each in a few lines of Markdown.
TEST(MarkdownForm, Cases) {
    struct Case {
        const char* what;
        std::string source;
        std::string body;   // the text out's lines after the title, "" to leave unchecked
        std::string faults; // a part of the faults, "" for none at all
        bool error = false;
    } cases[] = {
        {"no level-1 heading: the file's name is the title", "## Two\ntext\n", "Two\n" + std::string(80, '-') + "\n\ntext\n",
         ""},
        {"a link to no heading: its words, with a warning", "[gone](#nowhere) here\n", "gone here\n",
         "1:1: warning: 1 link to no heading of this text, shown as its words"},
        {"a heading link before a digit keeps its number apart", "# T\n\n[2 ways](#t)\n", "", ""},
        {"link words that hold a brace: the marker before them", "# T\n\n[the {link} and {/link} words](#t) x\n",
         "", ""},
        {"a hard break and a soft one", "one  \ntwo\nthree\n", "one\ntwo three\n", ""},
        {"an image in a link", "[![badge](b.svg)](https://x.org/)\n", "[image: badge] <https://x.org/>\n", ""},
        {"entities", "&copy; &#65; &#x42; &lt;\n", "(c) A B <\n", "written as \"(c)\""},
        {"a loose list, numbered from 3", "3. a\n\n4. b\n", "3. a\n\n4. b\n", ""},
        {"a table too wide for the screen is refused",
         "|a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|s|t|\n"
         "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n"
         "|aaaa|bbbb|cccc|dddd|eeee|ffff|gggg|hhhh|iiii|jjjj|kkkk|llll|mmmm|nnnn|oooo|pppp|qqqq|rrrr|ssss|tttt|\n",
         "", "1:1: error: this table of 20 columns is 121 columns wide at the least", true},
        {"a wide table's cells are wrapped",
         "| name | what |\n|--|--|\n| x | " + std::string(30, 'w') + " " + std::string(60, 'v') + " |\n", "", ""},
        {"HTML refused with --strict", "<div>x</div>\n\ntext\n", "", "1:1: error: 1 piece of HTML", true},
    };
    for (const Case& c : cases) {
        SourceOptions o = from(SourceForm::Markdown, std::string(c.what).find("--strict") != std::string::npos);
        Read r = read(c.source, "case.md", o);
        EXPECT_EQ(r.errors, c.error) << c.what << "\n" << r.faults;
        if (std::string(c.faults).empty()) {
            EXPECT_EQ(r.faults, "") << c.what;
        } else {
            EXPECT_NE(r.faults.find(c.faults), std::string::npos) << c.what << "\n" << r.faults;
        }
        if (r.errors) continue;
        // Every line fits the screen, and the record is well-formed.
        DocumentText t;
        t.bytes = r.text;
        t.places = placesInText(r.text);
        Diagnostics checks;
        checkText(t, "case.md", checks);
        checkLinks(t, "case.md", checks);
        EXPECT_FALSE(hasErrors(checks)) << c.what;
        if (!c.body.empty()) {
            std::string body;
            bool header = true;
            for (char ch : r.text.substr(0, r.text.size() - 1)) {
                if (header) {
                    header = uint8_t(ch) != 13;
                    continue;
                }
                if (ch == 13) body += '\n';
                else if (uint8_t(ch) == 0xC4) body += '-';
                else if (uint8_t(ch) >= 0x20) body += ch;
            }
            EXPECT_EQ(body, c.body) << c.what;
        }
    }
    // The title: the first level-1 heading, --title over it, the file's name without one; --print sets the flag.
    EXPECT_EQ(read("## Two\n# One\n# Three\n", "a/notes.md").text.substr(0, 4), "fOne");
    SourceOptions titled = from(SourceForm::Markdown);
    titled.title = "Given";
    titled.print = '#';
    EXPECT_EQ(read("# One\n", "notes.md", titled).text.substr(0, 6), "#Given");
    EXPECT_EQ(read("text\n", "a/notes.md").text.substr(0, 9), "fnotes.md");
    // A link to a heading is the record's marker, its line, and its words
    // between UnderlineOn and UnderlineOff, a digit first among them too.
    EXPECT_NE(read("# T\n\n[2 ways](#t)\n", "d.md").text.find("\x0f" "1\x03" "2 ways\x04"), std::string::npos);
}

TEST(MarkdownForm, HeadingsAreNamedAsGitHubNamesThem) {
    struct Case {
        const char* heading;
        const char* slug;
    } cases[] = {
        {"1. Introduction", "1-introduction"},
        {"Git - fast, scalable, distributed revision control system",
         "git---fast-scalable-distributed-revision-control-system"},
        {"C++ & you", "c--you"},
        {"snake_case `code`", "snake_case-code"},
        {"\xC3\x89mile's caf\xC3\xA9", "\xC3\xA9miles-caf\xC3\xA9"},
        // Blanks at the ends go; capitals of other scripts lowered; symbols and emoji gone.
        {"  \xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC \xCE\x9A\xCE\x91\xCE\x99 \xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9  ",
         "\xCE\xB5\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC-\xCE\xBA\xCE\xB1\xCE\xB9-\xD1\x80\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"},
        {"\xC5\x81\xC3\x93" "D\xC5\xB9 \xE2\x86\x92 r\xC3\xA9sum\xC3\xA9 \xF0\x9F\x9A\x80", "\xC5\x82\xC3\xB3" "d\xC5\xBA--r\xC3\xA9sum\xC3\xA9-"},
    };
    for (const Case& c : cases) EXPECT_EQ(headingSlug(c.heading), c.slug) << c.heading;
}

// Plain text: Tabs to stops of 8, long lines wrapped at a blank with the
// indent they have, the nearest forms of characters CP437 has not.
TEST(PlainForm, Cases) {
    const std::string words = "    " + std::string(40, 'a') + " " + std::string(30, 'b') + " " + std::string(20, 'c');
    struct Case {
        const char* what;
        std::string source;
        std::string text;   // the record's text after its header line
        std::string faults; // a part of the faults, "" for none at all
        bool strict = false;
        bool error = false;
    } cases[] = {
        {"tokens are text, tabs go to stops of 8", "{b}x\ta\tb\n", "{b}x    a       b\r ", ""},
        {"a long line wrapped at a blank, its indent kept", words + "\n",
         "    " + std::string(40, 'a') + " " + std::string(30, 'b') + "\r    " + std::string(20, 'c') + "\r ",
         "1:81: warning: 1 line wider than 80 columns, wrapped at a blank, the first here"},
        {"a word longer than a line is cut", std::string(90, 'x') + "\n",
         std::string(80, 'x') + "\r" + std::string(10, 'x') + "\r ", "1:81: warning: 1 line wider"},
        {"--strict refuses the wrap", words + "\n", "", "1:81: error: 1 line wider than 80 columns", true, true},
        {"blanks past the edge are no reason to wrap", std::string(79, 'x') + "     \n", std::string(79, 'x') + " \r ", ""},
        {"nearest forms", "\xC5\x99 \xE2\x8E\xAA \xE4\xB8\xAD \xE2\x80\x94 e\xCC\x81\n", "r \xB3 ? - e\r ",
         "1:1: warning: the character U+0159 (\xC5\x99) has no CP437 form and is written as \"r\": 1 time"},
        {"--strict refuses them", "\xE2\x80\x94\n", "", "1:1: error: the character U+2014", true, true},
        {"CR LF, no final line end, a byte order mark", "\xEF\xBB\xBF" "a\r\nb", "a\rb\r ", ""},
        {"not UTF-8", "caf\xE9\n", "", "1:4: error: the source is not UTF-8", false, true},
        {"an empty text", "", "", ""},
    };
    for (const Case& c : cases) {
        Read r = read(c.source, "notes.txt", from(SourceForm::Plain, c.strict));
        EXPECT_EQ(r.errors, c.error) << c.what << "\n" << r.faults;
        if (c.faults.empty() && std::string(c.what) != "an empty text") {
            EXPECT_EQ(r.faults, "") << c.what;
        } else if (!c.faults.empty()) {
            EXPECT_NE(r.faults.find(c.faults), std::string::npos) << c.what << "\n" << r.faults;
        }
        ASSERT_EQ(r.text.substr(0, 11), "fnotes.txt\r") << c.what;
        if (!c.error && !c.text.empty()) {
            EXPECT_EQ(r.text.substr(11), c.text) << c.what;
        }
    }
    SourceOptions o = from(SourceForm::Plain);
    o.title = "A \xE2\x80\x9Cquoted\xE2\x80\x9D title";
    o.print = 'p';
    EXPECT_EQ(read("x\n", "-", o).text, "pA \"quoted\" title\rx\r ");
    EXPECT_EQ(read("x\n", "-", from(SourceForm::Plain)).text, "fstandard input\rx\r ");
}

// The forms on the command line: --from, the extension, standard input,
// and the refusals that say what to do.
TEST(SourceForms, CommandLine) {
    const std::string dir = scratchDirectory();
    writeFile(dir + "/notes.md", "# Notes\n\n*x*\n");
    writeFile(dir + "/braces.txt", "${name} { list; }\n");
    struct Case {
        const char* what;
        std::string arguments;
        int exitCode;
        std::string out, err; // parts of each, "" for unchecked
        std::string prefix = "";
    } cases[] = {
        {"Markdown by its extension", "info " + dir + "/notes.md", 0, "kind: markdown source", ""},
        {"plain when asked", "info --from plain " + dir + "/notes.md", 0, "kind: plain source", ""},
        {"--from=", "info --from=plain " + dir + "/braces.txt", 0, "kind: plain source", ""},
        {"braces refused in the readable form, with the way out", "info " + dir + "/braces.txt", 1, "",
         "builds with --from plain"},
        {"--cp437 is --from cp437", "info --cp437 " + dir + "/braces.txt", 0, "kind: cp437 source", ""},
        {"an unknown form", "info --from rtf " + dir + "/notes.md", 2, "", "--from takes readable, plain, markdown or cp437: rtf"},
        {"--print's values", "info --print all " + dir + "/notes.md", 2, "", "--print takes file, printer or none"},
        {"--title with the readable form", "info --title T " + dir + "/braces.txt", 1, "",
         "--title and --print are for plain text and Markdown"},
        {"standard input needs -o", "build --from plain -", 2, "", "standard input (-) needs -o PROGRAM"},
        {"standard input", "build --from plain - -o " + dir + "/stdin", 0, "", "", "printf '${x}\\n' | "},
        {"info of standard input", "info -", 0, "kind: readable source", "", "printf 'p\\tT\\nx\\n' | "},
    };
    for (const Case& c : cases) {
        CommandRun r = runRavelin(c.arguments, c.prefix);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.what << "\n" << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << "\n" << r.err;
    }
    EXPECT_EQ(commandOutput(dir + "/stdin | cat"), "standard input\n${x}\n");
}

// Texts of this machine that nobody here wrote build with no edit: the
// bash manual, the GPL and Apache licences, a text of 100,000 lines, every
// Markdown file under /usr/share/doc; those that are missing are skipped.
TEST(SourceForms, TextsOfThisMachineBuildAsTheyAre) {
    struct Text {
        std::string name, bytes;
        SourceForm form;
    };
    std::vector<Text> texts;
    texts.push_back({"bash.1", commandOutput("MANWIDTH=80 LANG=C.UTF-8 man -P cat bash 2>/dev/null"), SourceForm::Plain});
    for (const char* licence : {"/usr/share/common-licenses/GPL-3", "/usr/share/common-licenses/Apache-2.0"})
        texts.push_back({licence, readFile(licence), SourceForm::Plain});
    std::string many;
    for (int k = 1; k <= 100000; k++) many += "line " + std::to_string(k) + "\twith a tab\n";
    texts.push_back({"many", many, SourceForm::Plain});
    std::string list = commandOutput("find /usr/share/doc -iname '*.md' -o -iname '*.markdown' -o -iname '*.md.gz' "
                                     "2>/dev/null | sort");
    size_t markdown = 0;
    for (const std::string& path : linesOf(list)) {
        const bool gz = path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0;
        texts.push_back({path, gz ? commandOutput("zcat '" + path + "'") : readFile(path), SourceForm::Markdown});
        markdown++;
    }
    size_t built = 0;
    const std::string dir = scratchDirectory();
    for (const Text& t : texts) {
        if (t.bytes.empty()) continue;
        Read r = read(t.bytes, t.name, from(t.form));
        EXPECT_FALSE(r.errors) << t.name << "\n" << r.faults.substr(0, 2000);
        built++;
        // The program made from it gives back the very file.
        writeFile(dir + "/text", t.bytes);
        const std::string form = t.form == SourceForm::Plain ? "plain" : "markdown";
        CommandRun b = runRavelin("build --from " + form + " " + dir + "/text -o " + dir + "/program");
        EXPECT_EQ(b.exitCode, 0) << t.name << "\n" << b.err.substr(0, 2000);
        EXPECT_TRUE(runRavelin("source " + dir + "/program").out == t.bytes) << t.name << ": not given back as it is";
    }
    std::system(("rm -rf " + dir).c_str());
    if (texts[0].bytes.empty()) std::printf("the bash manual is not on this machine: left out\n");
    if (markdown == 0) std::printf("no Markdown under /usr/share/doc: left out\n");
    EXPECT_GE(built, 2u);
}

// Every example of the CommonMark spec lays out, with warnings at most, and
// so does the spec's own text; skipped without npm's commonmark-spec
// (npm install in tests/commonmark).
TEST(MarkdownForm, EveryCommonMarkExampleLaysOut) {
    const std::string spec = readFile(std::string(DOCUMENTS_DIR) +
                                      "/../tests/commonmark/node_modules/commonmark-spec/spec.txt");
    if (spec.empty()) GTEST_SKIP() << "no commonmark-spec package: npm install in tests/commonmark";
    const std::string fence = std::string(32, '`') + " example\n";
    size_t examples = 0;
    for (size_t at = spec.find(fence); at != std::string::npos; at = spec.find(fence, at + 1)) {
        size_t start = at + fence.size();
        size_t end = spec.find("\n.\n", start - 1);
        ASSERT_NE(end, std::string::npos);
        // The spec writes a Tab as an arrow.
        std::string example;
        for (size_t i = start; i <= end; i++) {
            const bool arrow = spec.compare(i, 3, "\xE2\x86\x92") == 0;
            example += arrow ? '\t' : spec[i];
            if (arrow) i += 2;
        }
        Read r = read(example, "example.md", from(SourceForm::Markdown));
        EXPECT_FALSE(r.errors) << "example " << examples + 1 << ":\n" << example << r.faults;
        examples++;
    }
    EXPECT_GT(examples, 600u);
    Read whole = read(spec, "spec.md", from(SourceForm::Markdown));
    EXPECT_FALSE(whole.errors) << whole.faults.substr(0, 2000);
}
