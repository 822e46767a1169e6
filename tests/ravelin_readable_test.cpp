// The readable form as an author writes it: named anchors and checked links,
// typographic characters, a byte order mark, the header line's forms, and
// every fault of a source in one run.
#include <gtest/gtest.h>

#include <fstream>

#include "document/large_record.h"
#include "ravelin/commands.h"
#include "ravelin/figures.h"

namespace {

// What one reading yields, with the diagnostics flattened to text so that a case can look for
// parts of them. Warnings go into faults as well; errors alone tells whether an error was among
// them.
struct Read {
    std::string text;
    std::string faults; // one "line:column: error|warning: message" a line
    bool errors = false;
};

Read read(const std::string& source, bool strict = false) {
    Diagnostics ds;
    SourceOptions o;
    o.strict = strict;
    Read r;
    r.text = readSource(source, "d", o, ds).bytes;
    // Most cases have no header line; its warning is the header tests' own.
    for (const Diagnostic& d : ds)
        if (d.message.rfind("the document has no header line", 0) != 0) r.faults += formatDiagnostic(d).substr(2) + "\n";
    r.errors = hasErrors(ds);
    return r;
}

// The search resumes one byte after the last hit and not past its end, so overlapping hits would
// count too; the parts sought here cannot overlap themselves.
size_t count(const std::string& s, const std::string& part) {
    size_t n = 0;
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) n++;
    return n;
}

} // namespace

TEST(ReadableForm, CasesOfAnchorsLinksHeadersAndCharacters) {
    // A text of the large record: there a link reads as many digits as its
    // line count has, so the last of 100002 lines is reached.
    std::string manyLines;
    for (int k = 0; k < 100000; k++) manyLines += "x\n";
    struct Case {
        const char* what;
        std::string source;
        std::string text;          // the text read, when it is accepted ("" to leave it unchecked)
        std::vector<std::string> faults; // parts of the faults, in order; none when empty
        bool exactly = false;            // each part a fault of its own, and no other fault
        bool strict = false;
    } cases[] = {
        // Named links lead to the body line of their anchor, before or after them.
        {"anchors forward and back", "p\tT\n1{link end}\n{anchor top}x\n{anchor end}y{link top}\n",
         "p\tT\r1\x0f" "3\rx\ry\x0f" "2\r ", {}},
        {"no header: line 1 is the first line", "{anchor a}a\n1{link a}\n", "a\r1\x0f" "1\r ", {}},
        {"the colours line is no line", "{colours 1,2,3}\np\tT\n{anchor a}a{link a}\n", "p\tT\ra\x0f" "1\r ", {}},
        {"numeric link to the last line", "p\tT\nx{link}2\nlast\n", "", {}},
        {"unknown name", "p\tT\n{anchor a}\nx{link b}\n", "", {"3:2: error: no anchor is named b", "anchors: a"}},
        // A link to no line is the viewer's to answer ("Invalid line number"):
        // kept with a warning, refused with --strict; a name with no anchor
        // has no line to write and is refused.
        {"empty link", "x{link}\n", "x\x0f\r ",
         {"1:2: warning: a link with no target", "\"Invalid line number\" (--strict refuses it)"}},
        {"link to a letter", "x{link}y\n", "x\x0fy\r ", {"1:2: warning: a link with no target"}, true},
        {"link to line 0", "x{link}0\n", "x\x0f" "0\r ", {"1:2: warning: the link leads to line 0"}, true},
        {"link past the last line", "p\tT\na{link}3\nb\n", "p\tT\ra\x0f" "3\rb\r ",
         {"2:2: warning: the link leads to line 3, and the document has 2 lines"}, true},
        {"empty link, strict", "x{link}\n", "", {"1:2: error: a link with no target"}, true, true},
        {"link to line 0, strict", "x{link}0\n", "", {"1:2: error: the link leads to line 0"}, true, true},
        {"link past the last line, strict", "p\tT\na{link}3\nb\n", "",
         {"2:2: error: the link leads to line 3, and the document has 2 lines"}, true, true},
        {"six digits: the first five count", "x{link}000012\n", "",
         {"1:2: warning: only the first 5 digits of a link count: it leads to line 1"}},
        {"six digits in a large text", "1{link end}\n" + manyLines + "{anchor end}end\n", "", {}},
        {"seven digits in a large text", "x{link}1000002\n" + manyLines + "end\n", "",
         {"1:2: warning: only the first 6 digits of a link count: it leads to line 100000"}},
        {"a digit after a named link", "{anchor a}x{link a}2 apples\n", "",
         {"1:20: error: this digit would join the number of the link"}},
        {"two anchors of one name", "{anchor a}x\n{anchor a}y\n", "", {"2:1: error: a second anchor named a"}},
        {"an anchor in the header line", "p\t{anchor a}T\nx{link a}\n", "",
         {"1:3: error: an anchor in the header line"}, true},
        {"an anchor on a last line with no line end", "x\n1{link z}\n{anchor z}", "x\r1\x0f" "3\r\r ", {}},
        {"a name that is a number", "x{link 12}\n", "", {"1:2: error: {link 12}: an anchor's name"}},
        {"a name with a blank", "{anchor a b}x\n", "", {"1:1: error: {anchor a b}: an anchor's name"}},
        // The digit keys find a link only right after its label.
        {"a dead menu digit", "p\tT\n\t1  Opening an account {link}3\nx\ny\n", "",
         {"2:2: warning: the digit key 1 stays dead on this menu line"}},
        {"labels the keys find", "\t1{link}2 One\n\t{b}2{/b}{link}1 Two\n", "", {}},
        // The header line: as the record holds it, written out, or by accident.
        {"a header with a Tab", "f\tTitle\nx\n", "f\tTitle\rx\r ", {}},
        {"a header written out", "{header f}first line\nx\n", "ffirst line\rx\r ", {}},
        {"a header by accident", "first line\nx\n", "first line\rx\r ",
         {"1:1: warning: the first line is read as the header line: flag f", "the title \"irst line\""}},
        {"a heading by accident", "# Title\nx\n", "", {"1:1: warning:", "flag # (a title, no printing)"}},
        {"markup in the title", "p\tA {b}bold{/b} title\nx\n", "",
         {"1:5: warning: the title shows {b} as the glyph \u2660", "1:12: warning: the title shows {/b}"}, true},
        {"a header flag not at the start", "x{header p}\n", "", {"1:2: error: {header p} stands at the start"}},
        {"no such header flag", "{header q}x\n", "", {"1:1: error: {header F}: F is the header flag"}},
        {"colours not on the first line", "x\n{colours 1,2,3}\n", "", {"2:1: error: {colours ...} stands alone"}},
        {"colours out of range", "{colours 1,2,300}\nx\n", "", {"1:1: error: {colours 1,2,300}"}},
        // Characters.
        {"a byte order mark", "\xEF\xBB\xBFp\tT\nx\n", "p\tT\rx\r ", {}},
        {"no UTF-8", "ok\n\xE9t\xE9\n", "",
         {"2:1: error: the source is not UTF-8: 2 bytes no part of a UTF-8 character, the first here (0xE9)",
          "--cp437"}},
        {"no CP437 form", "an \xE2\x82\xAC\n", "", {"1:4: error: the character U+20AC"}},
        {"UTF-16", std::string("\xFF\xFEx\0\n\0", 6), "",
         {"1:1: error: the source is UTF-16 (it begins with the byte order mark FF FE): save it as UTF-8"}, true},
        {"a CR alone", "ab\rcd\r\nx\n", "", {"1:3: error: a CR alone: a line ends with LF or CR LF"}, true},
        {"a control character", "x\x1b[0m\n", "", {"1:2: error: the control character U+001B: the readable form"}},
        {"a control character of the upper half", "x\xC2\x9B" "0m\n", "", {"1:2: error: the control character U+009B"}},
        {"an empty document", "p\tTitle\n\t \n", "", {"2:1: warning: the document has no text to show"}},
        {"a line too wide says its width", std::string(79, 'x') + "\t\n", "",
         {"1:80: error: the line is 87 columns wide; a line holds 80"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Read r = read(c.source, c.strict);
        if (!c.text.empty()) {
            EXPECT_EQ(r.text, c.text);
        }
        size_t at = 0;
        for (const std::string& part : c.faults) {
            size_t found = r.faults.find(part, at);
            EXPECT_NE(found, std::string::npos) << "no \"" << part << "\" in\n" << r.faults;
            if (found != std::string::npos) at = found + part.size();
        }
        if (c.faults.empty()) {
            EXPECT_EQ(r.faults, "");
        }
        if (c.exactly) {
            EXPECT_EQ(count(r.faults, "\n"), c.faults.size()) << r.faults;
        }
    }
}

TEST(ReadableForm, TypographicCharactersBecomeTheirNearestFormsWithOneWarningEach) {
    struct Case {
        const char* ch;
        const char* form;
        bool glyph = false; // a CP437 glyph of its own: that code, no warning
    } cases[] = {
        {"—", "-"},   {"–", "-"},     {"−", "-"},      {"“", "\""}, {"”", "\""}, {"‘", "'"},   {"’", "'"},
        {"…", "..."}, {"©", "(c)"},   {"®", "(R)"},    {"™", "(TM)"}, {"≠", "!="}, {"\u2009", " "},
        {"\u00AD", ""}, // a soft hyphen shows only where a line breaks
        // These have CP437 glyphs of their own, and stay those codes.
        {"•", "\x07", true}, {"«", "\xAE", true}, {"»", "\xAF", true}, {"\u00A0", "\xFF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ch);
        // The character stands twice, so a warning for each place would show as two instead of one
        // with a count. Its first place is right after the a on the second line, hence 2:2.
        std::string line = std::string("a") + c.ch + "b" + c.ch + "\n";
        Read r = read("x\n" + line);
        // Both places take the whole form: the ellipsis gives a...b... and the soft hyphen, whose
        // form is empty, gives ab.
        EXPECT_EQ(r.text, std::string("x\ra") + c.form + "b" + c.form + "\r ");
        EXPECT_FALSE(r.errors) << r.faults;
        if (c.glyph) {
            EXPECT_EQ(r.faults, "");
        } else {
            // One warning for the kind, at its first place, with its count.
            EXPECT_EQ(count(r.faults, "warning"), 1u) << r.faults;
            // rfind from position 0 can match only at the start, so the fault has to begin with
            // this place.
            EXPECT_EQ(r.faults.rfind("2:2: warning: ", 0), 0u) << r.faults;
            EXPECT_NE(r.faults.find("2 times"), std::string::npos) << r.faults;
            // The same source read strictly has to fail, where the lenient reading above only
            // warned.
            Read strict = read("x\n" + line, true);
            EXPECT_TRUE(strict.errors);
            EXPECT_EQ(count(strict.faults, "error"), 2u) << strict.faults;
        }
    }
    // A replacement widens its line, and the width check counts it.
    Read wide = read(std::string(78, 'x') + "…\n");
    // 78 letters and three dots make 81, one over the limit of 80; counted as a single character
    // the line would be 79 wide and pass.
    EXPECT_NE(wide.faults.find("the line is 81 columns wide"), std::string::npos) << wide.faults;
}

TEST(ReadableForm, EveryFaultOfASourceInOneRunInTheOrderOfTheSource) {
    std::string source = "p\tT\n"
                         "a \xE2\x82\xAC sign\n"       // 2: no CP437 form
                         + std::string(81, 'w') + "\n" // 3: too wide
                         + "{link gone}\n"             // 4: no such anchor
                         + "\xFF\n"                    // 5: no UTF-8
                         + "x{link}9\n";               // 6: past the last line, a warning
    Read r = read(source);
    EXPECT_TRUE(r.errors);
    size_t at = 0;
    for (const char* place : {"2:3: error", "3:81: error", "4:1: error", "5:1: error", "6:2: warning"}) {
        size_t found = r.faults.find(place, at);
        EXPECT_NE(found, std::string::npos) << place << " in\n" << r.faults;
        if (found != std::string::npos) at = found;
    }
    // A text over the record's size is one more, with its size and the limit.
    std::string big;
    big.reserve(kLargeTextMax + 128);
    for (int k = 0; k < 419431; k++) big += std::string(79, 'x') + "\n";
    r = read(big + "\xE2\x82\xAC\n");
    EXPECT_NE(r.faults.find("the document is 33554483 bytes (with its final line end and blank), 51 bytes more than "
                            "the 32 MiB a document holds"),
              std::string::npos)
        << r.faults;
    EXPECT_NE(r.faults.find("419432:1: error: the character U+20AC"), std::string::npos) << r.faults;
}

TEST(ReadableForm, InfoGivesEachLinkItsTargetLineAndFirstWords) {
    Diagnostics ds;
    DocumentText t = readSource("p\tT\n1{link b}\n{anchor b}\t{b}Closing{/b} an  account, {link}1 and the rest of it\n",
                                "d", SourceOptions{}, ds);
    ASSERT_FALSE(hasErrors(ds));
    std::string info = formatFigures(figuresOf(t.bytes, t.colours));
    EXPECT_NE(info.find("link: 1 line 1 target 2 key Alt-1 to line 2 \"Closing an account, and the rest\"\n"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("link: 2 line 2 target 1 key Alt-2 to line 1 \"1\"\n"), std::string::npos) << info;
}

TEST(ReadableForm, TheReadmesExampleBuildsAsItSays) {
    std::ifstream in(std::string(DOCUMENTS_DIR) + "/../README.md");
    std::string line, example;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("    {header f}", 0) == 0) inside = true;
        // A non-empty line without the four blanks ends the block. Empty lines do not, as they may
        // belong to the example; those gathered at its end are trimmed off after the loop.
        if (inside && !line.empty() && line.rfind("    ", 0) != 0) break;
        // The indentation belongs to the README. Left in, it would put {header f} away from the
        // start of its line, where it is an error.
        if (inside) example += (line.empty() ? "" : line.substr(4)) + "\n";
    }
    // A README that cannot be opened gives no lines and is caught here as well.
    ASSERT_NE(example, "") << "no example in the README";
    while (example.size() > 1 && example.substr(example.size() - 2) == "\n\n") example.pop_back();
    Read r = read(example);
    EXPECT_EQ(r.faults, "");
    // Read a second time because read() does not keep the colours, which the figures need.
    Diagnostics ds;
    DocumentText t = readSource(example, "README", SourceOptions{}, ds);
    std::string info = formatFigures(figuresOf(t.bytes, t.colours));
    for (const char* link : {"link: 1 line 2 target 5 key Alt-1 to line 5 \"Opening an account\"",
                             "link: 2 line 3 target 10 key Alt-2 to line 10 \"Closing it again\"",
                             "link: 3 line 11 target 1 key Alt-3 to line 1 \"Contents\""})
        EXPECT_NE(info.find(link), std::string::npos) << info;
}
