// The ravelin command line: refusals, warnings, the two source forms, and
// the programs it writes from its template.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "document/control_codes.h"
#include "document/line_index.h"
#include "ravelin/carried_source.h"
#include "ravelin/figures.h"
#include "ravelin/record.h"
#include "ravelin/source_form.h"
#include "tests/machine/test_machine.h"
#include "tests/ravelin_test_support.h"
#include "program/key_loop.h"

namespace {

// Each name stands for both a source in DOCUMENTS_DIR and a built program in PROGRAM_DIR, so a
// name added here needs both.
const char* const kDocuments[] = {"banklist", "instruct", "instant",  "philosophy", "reportreq",
                                  "helpkeys", "intro",    "tactics",  "agencies",   "sample"};

std::string documentSource(const std::string& name) {
    return std::string(DOCUMENTS_DIR) + "/" + name + ".txt";
}

// The failed expectation does not stop the caller, because gtest's ASSERT macros cannot be used in
// a function that returns a value. A zeroed record is returned instead, and the caller's own
// checks go on with it.
DocumentImage recordOfProgram(const std::string& path) {
    std::string image = readFile(path), why;
    std::optional<size_t> at = findRecord(image, why);
    EXPECT_TRUE(at) << path << ": " << why;
    return at ? recordAt(image, *at) : DocumentImage{};
}

} // namespace

// Places are counted from 1 in characters of the source, not in screen columns. In the tabbed line
// nine tabs fill 72 columns and nine letters make 81, one too many; the token takes no width but
// does take three characters, so the last letter is at 9 + 3 + 9 = 21. A header without a line end
// is reported just past its last character.
TEST(RavelinCommand, RefusesWhatNoRecordCanHoldNamingTheFaultAndWritingNothing) {
    std::string longLine(81, 'x');
    // 419430 lines of 80 bytes with their line ends: 32 MiB less 32 bytes.
    std::string fullLines;
    // Reserving the room up front, with some to spare for the tails added below, keeps the long
    // loop from reallocating and copying megabytes again and again.
    fullLines.reserve(kLargeTextMax + 64);
    for (int k = 0; k < 419430; k++) fullLines += std::string(79, 'x') + "\r";
    // For the text that is too long, the full lines leave 32 bytes, so the 33rd byte of the next
    // line is the first one over the limit, hence 419431:33.
    struct Case {
        const char* what;
        std::string source;
        const char* options; // before the source
        std::string where; // "line:column"
    } cases[] = {
        {"no CP437 form", "ok\nan €uro\n", "", "2:4"},
        {"the glyph of a style code", "p\tT\nhearts ♥\n", "", "2:8"},
        {"the glyph of the line end", "♪\n", "", "1:1"},
        {"an unknown token", "ab{x}\n", "", "1:3"},
        {"an unclosed token", "ab\ncd {b\n", "", "2:4"},
        {"no UTF-8", "abc\xff\n", "", "1:4"},
        {"a line over 80 columns", "\t\t\t\t\t\t\t\t\t{b}" + std::string(9, 'y') + "\n", "", "1:21"},
        {"a line over 80 columns, raw", "a\r" + longLine + "\r", "--cp437", "2:81"},
        {"a text over 32 MiB", fullLines + std::string(32, 'x') + "\r", "--cp437", "419431:33"},
        {"a header with no line end", "p\tTitle", "", "1:8"},
        {"a header with no line end, raw", "fTitle", "--cp437", "1:7"},
        {"a typographic character, strict", "x\nan \u2014 dash\n", "--strict", "2:4"},
    };
    std::string dir = scratchDirectory();
    for (const Case& c : cases) {
        std::string source = dir + "/doc.txt", program = dir + "/prog";
        writeFile(source, c.source);
        CommandRun r = runRavelin(std::string("build ") + c.options + " " + source + " -o " + program);
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_NE(r.err.find(source + ":" + c.where + ": error: "), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_FALSE(fileExists(program)) << c.what;
        // A program written by mistake is removed, so that one failing case does not make the next
        // one fail as well. When there is none, the call does nothing.
        std::remove(program.c_str());
    }
    // The 32 MiB limit counts the final line end and the blank.
    writeFile(dir + "/doc.txt", fullLines + std::string(30, 'x'));
    // The full lines leave 32 bytes: 30 letters, the line end and the blank fill them exactly, so
    // this is the longest text that passes.
    EXPECT_EQ(runRavelin("build --cp437 " + dir + "/doc.txt -o " + dir + "/prog").exitCode, 0);
    std::filesystem::remove_all(dir); // 64 MB of source and program
}

TEST(RavelinCommand, RefusesAnOutputItCannotWriteOrThatIsItsSource) {
    std::string dir = scratchDirectory();
    std::string source = dir + "/doc.txt";
    writeFile(source, "p\tTitle\nbody\n");

    // A missing directory is not created, and the error names the output, not the source.
    CommandRun r = runRavelin("build " + source + " -o " + dir + "/missing/prog");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(dir + "/missing/prog:1:1: error: cannot write"), std::string::npos) << r.err;

    // The same file under another spelling: comparing the two paths as strings would not notice,
    // and the build would overwrite its own source.
    r = runRavelin("build " + source + " -o " + dir + "/./doc.txt");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(source + ":1:1: error: "), std::string::npos) << r.err;
    EXPECT_EQ(readFile(source), "p\tTitle\nbody\n");

    // A refusal leaves an existing program as it was, and no temporary file.
    writeFile(dir + "/prog", "old");
    writeFile(dir + "/bad.txt", "☼\n");
    EXPECT_EQ(runRavelin("build " + dir + "/bad.txt -o " + dir + "/prog").exitCode, 1);
    EXPECT_EQ(readFile(dir + "/prog"), "old");
    // The three entries are doc.txt, bad.txt and prog. The -A makes ls list dot files too, so a
    // hidden temporary file would be counted.
    EXPECT_EQ(std::system(("test $(ls -A " + dir + " | wc -l) -eq 3").c_str()), 0);
}

// A bad command line exits with 2, where a source or output that is refused exits with 1. The test
// makes none of the files it names, so the arguments have to be judged first.
TEST(RavelinCommand, BadCommandLinesAreUsageErrors) {
    // The colour cases are too few values, a value that does not fit a byte, and a digit that is
    // not hexadecimal.
    for (const char* args : {"", "build", "build a.txt b.txt", "build a.txt -o", "build -o p", "build --colours 1,2 a.txt -o p",
                             "build --colours 1,2,256 a.txt -o p", "build --colours 0x1G,2,3 a.txt -o p",
                             "build --frob a.txt -o p", "info", "frobnicate", "source", "source a b",
                             "source p -o", "view", "view a.txt 1 2", "view --frob a.txt"}) {
        CommandRun r = runRavelin(args);
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.err;
        EXPECT_NE(r.err.find("usage: ravelin build"), std::string::npos) << args;
    }
    CommandRun help = runRavelin("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("{link}"), std::string::npos);
    char defaults[32]; // the help states the colours a record gets without --colours
    // The expected words are made from the constants, so the help has to follow when a default
    // changes.
    std::snprintf(defaults, sizeof defaults, "default 0x%02X,0x%02X,0x%02X", kDefaultColours[0], kDefaultColours[1],
                  kDefaultColours[2]);
    EXPECT_NE(help.out.find(defaults), std::string::npos) << help.out;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(runRavelin("--version").out.rfind("ravelin ", 0), 0u);
}

TEST(RavelinCommand, WarnsOfLinkMarkersNoAltDigitReaches) {
    std::string dir = scratchDirectory();
    std::string source = "p\tTitle\n";
    for (int k = 1; k <= 10; k++) source += "{link}" + std::to_string(k) + " item\n";
    for (int k = 11; k < 100; k++) source += "\n";
    source += "{link}5 line 100\n";
    for (int k = 101; k <= 300; k++) source += "{link}5 line " + std::to_string(k) + "\n";
    writeFile(dir + "/doc.txt", source);
    CommandRun r = runRavelin("build " + dir + "/doc.txt -o " + dir + "/prog");
    EXPECT_EQ(r.exitCode, 0);
    // One warning for each kind, at its first marker, with how many more.
    EXPECT_EQ(r.err, dir + "/doc.txt:11:1: warning: no Alt-digit reaches this link marker: it is the 10th, and "
                           "Alt-1 to Alt-9 reach the first nine\n" +
                           dir + "/doc.txt:101:1: warning: no Alt-digit reaches this link marker, nor the 200 more "
                           "after it: it is in body line 100, and only lines 1 to 99 count\n");
    // A link without a key keeps its line and its target; only the key is none. The target 10 also
    // shows that both digits after the marker are read as the number.
    CommandRun info = runRavelin("info " + dir + "/prog");
    EXPECT_NE(info.out.find("link: 9 line 9 target 9 key Alt-9 to line 9 \"item\"\n"
                            "link: 10 line 10 target 10 key none to line 10 \"item\"\n"),
              std::string::npos)
        << info.out;
}

// The readable source is turned into the record's bytes here, and those are built again as raw
// text. Both ways must end in the same program, which must also equal the one in PROGRAM_DIR byte
// for byte, so a build may depend on nothing but its inputs.
TEST(RavelinCommand, RawAndReadableSourcesOfEachDocumentGiveTheSameProgram) {
    std::string dir = scratchDirectory();
    for (const char* name : kDocuments) {
        Diagnostics ds;
        std::string text = readReadableSource(readFile(documentSource(name)), name, ds).bytes;
        ASSERT_TRUE(ds.empty()) << name;
        writeFile(dir + "/raw", text.substr(0, text.size() - 1)); // the blank is the creator's
        ASSERT_EQ(runRavelin("build --cp437 " + dir + "/raw -o " + dir + "/a").exitCode, 0) << name;
        // This program is compared below without stripping, so it would fail if it carried a
        // source.
        ASSERT_EQ(runRavelin("build " + documentSource(name) + " -o " + dir + "/b").exitCode, 0) << name;
        // The --cp437 one also carries its source, which is not its record's readable form.
        EXPECT_EQ(withoutCarriedSource(readFile(dir + "/a")), readFile(dir + "/b")) << name;
        EXPECT_EQ(readFile(dir + "/b"), readFile(std::string(PROGRAM_DIR) + "/" + name)) << name;
    }
}

// The record is overwritten in place: the size stays that of the template, and every byte outside
// the record is compared with it.
TEST(RavelinCommand, AWrittenProgramIsTheTemplateWithOnlyItsRecordReplaced) {
    std::string templ = readFile(TEMPLATE_FILE), why;
    // The template's record is found through its marker exactly once.
    size_t first = templ.find("\x05ZZZZZ");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(templ.find("\x05ZZZZZ", first + 1), std::string::npos);
    std::optional<size_t> at = findRecord(templ, why);
    ASSERT_TRUE(at);

    std::string dir = scratchDirectory();
    // The text ends in the blank that the build adds, so the file is written without it while the
    // expected record is filled with it.
    const std::string text = "f\tA new document\rIts first line, a marvel of prose.\rZQXJ line two\r ";
    writeFile(dir + "/new.txt", text.substr(0, text.size() - 1));
    // The three colours are written as lower-case hexadecimal, decimal and upper-case hexadecimal,
    // so each way of writing a number is read once.
    CommandRun r = runRavelin("build --cp437 --colours 0x1F,30,0X2E " + dir + "/new.txt -o " + dir + "/prog");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // Past what the viewer reads, the program carries its source (a --cp437 text).
    std::string prog = withoutCarriedSource(readFile(dir + "/prog"));
    ASSERT_EQ(prog.size(), templ.size());
    for (size_t i = 0; i < prog.size(); i++) {
        if (i < *at || i >= *at + sizeof(DocumentImage)) {
            ASSERT_EQ(prog[i], templ[i]) << "byte " << i;
        }
    }
    // The new text is in the program once, inside its record, and nowhere in the
    // template's code; so the viewer can only come to it by reading the record.
    EXPECT_EQ(prog.find("ZQXJ line two"), *at + 8 + text.find("ZQXJ"));
    // The text starts 8 bytes into the record and the marker word 52 bytes into the text, so the
    // first hit is at offset 60 of the record. This search begins at 61 and must find no second
    // copy.
    EXPECT_EQ(prog.find("ZQXJ line two", *at + 9 + text.find("ZQXJ")), std::string::npos);
    EXPECT_EQ(templ.find("ZQXJ"), std::string::npos);

    DocumentImage record = recordAt(prog, *at);
    const uint8_t colours[3] = {0x1F, 30, 0x2E};
    DocumentImage expected = fillRecord(text, colours);
    // The whole record is compared, so anything the template's text left behind after the shorter
    // new text would show.
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);

    struct stat st;
    ASSERT_EQ(::stat((dir + "/prog").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    // The viewer shows the record it was given.
    TestMachine m;
    m.run(record);
    EXPECT_NE(m.rowText(1).find("A new document"), std::string::npos) << m.rowText(1);
    EXPECT_EQ(m.rowText(2).substr(0, 32), "Its first line, a marvel of pros");
    // 30 is the second of the three colours given, the one for body text.
    EXPECT_EQ(m.rowAttr(2, 1), 30);
}

// The figures are read from each built program twice, by figuresOf and by running the viewer, and
// both must agree with the table.
TEST(NineDocuments, EachProgramCarriesTheRecordOfItsRow) {
    struct Row {
        const char* name;
        unsigned textLength, titleBytes, bodyStart, lineCount;
        std::vector<uint8_t> styles, others;
        unsigned widest;
    };
    // The lists are compared in order, so BoldOff has to stand before BoldOn.
    const std::vector<uint8_t> bold{BoldOff, BoldOn}, none{};
    // The body start is counted from 1 and is the title bytes plus 3: in banklist the flag is byte
    // 1, the title bytes 2 to 45, the line end byte 46 and the body byte 47. Change one figure and
    // the other has to follow.
    const Row rows[] = {
        {"banklist", 9645, 44, 47, 245, bold, none, 78},
        {"instruct", 1227, 44, 47, 37, none, none, 73},
        {"instant", 3716, 44, 47, 151, bold, none, 74},
        {"philosophy", 2414, 44, 47, 51, bold, none, 72},
        {"reportreq", 955, 58, 61, 48, none, none, 72},
        {"helpkeys", 500, 37, 40, 14, bold, {0x18, 0x19}, 72},
        {"intro", 3284, 44, 47, 64, bold, none, 78},
        {"tactics", 4454, 51, 54, 97, bold, {0x01}, 76},
        {"agencies", 558, 51, 54, 34, bold, none, 62},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DocumentImage record = recordOfProgram(std::string(PROGRAM_DIR) + "/" + row.name);
        Diagnostics ds;
        checkRecord(record, row.name, ds);
        EXPECT_TRUE(ds.empty());
        std::string text = recordText(record);
        const uint8_t colours[3] = {record.barColour, record.textColour, record.styleColour};
        RecordFigures f = figuresOf(text, colours);
        EXPECT_EQ(f.textLength, row.textLength);
        EXPECT_EQ(f.headerFlag, 'p');
        EXPECT_EQ(f.titleBytes, row.titleBytes);
        EXPECT_EQ(f.titleColumns, 79u);
        EXPECT_EQ(f.bodyStart, row.bodyStart);
        EXPECT_EQ(f.lineCount, row.lineCount);
        EXPECT_EQ(f.styleCodes, row.styles);
        EXPECT_EQ(f.otherControls, row.others);
        EXPECT_EQ(f.widestLine, row.widest);
        EXPECT_TRUE(f.links.empty());
        EXPECT_EQ(text.substr(text.size() - 2), "\r ");
        EXPECT_EQ(record.barColour, 0x9B);
        EXPECT_EQ(record.textColour, 0x1A);
        EXPECT_EQ(record.styleColour, 0x1E);
        // The title stands centred: as many columns before its first letter as after
        // its last, give or take the one an odd length leaves.
        std::string title = text.substr(1, row.titleBytes);
        size_t a = title.find_first_not_of("\t "), b = title.find_last_not_of("\t ");
        // A tab counts as a fixed 8 columns, which matches real tab stops only while the tabs come
        // before any other character.
        auto columns = [](const std::string& s) {
            unsigned n = 0;
            for (char ch : s) n += ch == '\t' ? 8 : 1;
            return n;
        };
        // Both counts become int before subtracting, since an unsigned difference could not go
        // below zero. A title of 10 letters after 35 columns leaves 80 - 45 = 35 on the right;
        // with 11 letters it leaves 34, a difference of one, which is allowed.
        int left = int(columns(title.substr(0, a))), right = 80 - int(columns(title.substr(0, b + 1)));
        EXPECT_LE(std::abs(left - right), 1) << left << " " << right;

        // The viewer's own index build reads the same figures.
        TestMachine m;
        m.run(record);
        // These are globals that the run has just filled in, so they have to be read before
        // another machine runs.
        EXPECT_EQ(viewerState.bodyStart, row.bodyStart);
        EXPECT_EQ(viewerState.lineCount, row.lineCount);
        EXPECT_EQ(linkCount, 0);
        EXPECT_TRUE(printAllowed);
    }
}
