// A document's text for an output that is no terminal: the conversion of a
// record's text to UTF-8, and the programs with their output piped (the
// nine documents' text against their readable sources, the refusal of a
// document that keeps its text in, the colour argument still checked).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "document/plain_text.h"
#include "platform/common/text_out.h"
#include "tests/ravelin_test_support.h"

namespace {

// The UTF-8 text of a record text (final line end and trailing blank as the
// record holds them).
std::string converted(const std::string& recordText) {
    static const std::string* current;
    current = &recordText;
    DocumentText text{textOutAllowed(reinterpret_cast<const uint8_t*>(recordText.data()), recordText.size()),
                      [](TextRun run, void* context) {
                          plainTextRuns(reinterpret_cast<const uint8_t*>(current->data()), current->size(), run,
                                        context);
                      }};
    std::string out;
    EXPECT_TRUE(writeTextUtf8(
        text,
        [](const char* bytes, size_t n, void* context) {
            static_cast<std::string*>(context)->append(bytes, n);
            return true;
        },
        &out));
    return out;
}

TEST(TextOut, CasesOfTheConversion) {
    const struct {
        const char* what;
        std::string record, text;
    } cases[] = {
        {"title, then the body; a Tab as 8 blanks", "f\tTitle\rone\r\ttwo\r ", "        Title\none\n        two\n"},
        {"style codes dropped", "f\r\x06" "bold\x05 \x03under\x04 \x10it\x11\r ", "\nbold under it\n"},
        {"a link marker hidden with its digits", "f\r1 Part\x0f" "12\rGo\x0f" "7 on\r ", "\n1 Part\nGo on\n"},
        {"glyphs of the PC set", std::string("f\r\x82\xB3\x01\x18\x7F\xE1\r "), "\né│☺↑⌂ß\n"},
        {"code 0 a blank, 0xFF a no-break space", std::string("f\ra\0b\xFF" "c\r ", 9), "\na b\u00A0c\n"},
        {"no header: no title line", "Just the body\r\r ", "Just the body\n\n"},
        {"a header line alone: the title and nothing else", "f\tOnly\r ", "        Only\n"},
        {"an unterminated last line ends as the screen shows it", "f\rone\rtwo", "\none\nt\n"},
        {"a header flag with no line end: the title as the screen shows it", "fTitle ", "Titl\n"},
        {"the title's own control codes show as glyphs", "f\x01T\x06\r ", "☺T♠\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(converted(c.record), c.text) << c.what;
}

// The title as a window shows it: blanks and Tabs one blank, none at the
// ends, the glyphs in UTF-8 or as their nearest ASCII characters.
TEST(TextOut, TheWindowTitle) {
    static std::string record;
    DocumentText text{true, nullptr, [](TextRun run, void* context) {
                          titleRuns(reinterpret_cast<const uint8_t*>(record.data()), record.size(), run, context);
                      }};
    const struct {
        std::string record;
        bool utf8;
        std::string title;
    } cases[] = {
        {"p\t\t\t   Sample  document\t\r body\r ", true, "Sample document"},
        {"f\x82t\x82 \xCD\r ", true, "été ═"},
        {"f\x82t\x82 \xCD\r ", false, "ete -"},
        {"#\t \t\rbody\r ", true, ""},
        {"no header\r ", true, ""},
    };
    for (const auto& c : cases) {
        record = c.record;
        char title[256];
        EXPECT_EQ(windowTitle(text, c.utf8, title, sizeof title), c.title.size());
        EXPECT_EQ(title, c.title) << testing::PrintToString(c.record);
    }
}

TEST(TextOut, OnlyHeaderFlagFAllowsTheText) {
    for (auto [record, allowed] : {std::pair{"f\tT\rx\r ", true}, std::pair{"p\tT\rx\r ", false},
                                   std::pair{"#\tT\rx\r ", false}, std::pair{"F\tT\rx\r ", false},
                                   std::pair{"no header\r ", false}}) {
        std::string r = record;
        EXPECT_EQ(textOutAllowed(reinterpret_cast<const uint8_t*>(r.data()), r.size()), allowed) << record;
    }
}

// The codes left out and the glyphs at every place within the eight bytes
// the conversion takes at a time.
TEST(TextOut, CodesAtEveryOffset) {
    for (size_t k = 0; k <= 17; k++) {
        std::string a(k, 'a'), c(k, 'c');
        EXPECT_EQ(converted("f\r" + a + "\x0f" "12" + std::string(9, 'b') + "\x06\x82\x05" + c + "\t~\x7F\r "),
                  "\n" + a + std::string(9, 'b') + "é" + c + "        ~⌂\n")
            << k;
        // The edges of the printable run: 0x1F is a glyph, 0x20 a blank.
        EXPECT_EQ(converted("f\r" + a + "\x1f" + c + " " + a + "\x1f\x1f" + std::string(8, ' ') + "\r "),
                  "\n" + a + "▼" + c + " " + a + "▼▼" + std::string(8, ' ') + "\n")
            << k;
    }
}

// A long text goes out through more than one buffer, none of it lost.
TEST(TextOut, ALongTextCrossesTheBuffers) {
    std::string record = "f\r", want = "\n";
    for (int i = 0; i < 30000; i++) {
        record += "\xC9\xCD line \x06" + std::to_string(i) + "\x05\r";
        want += "╔═ line " + std::to_string(i) + "\n";
    }
    record += ' ';
    EXPECT_EQ(converted(record), want);
}

// A writer that stops taking: the conversion says so.
TEST(TextOut, AnOutputThatIsGoneIsReported) {
    static std::string record(200000, 'x');
    record[0] = 'f';
    record[1] = '\r';
    DocumentText text{true, [](TextRun run, void* context) {
                          plainTextRuns(reinterpret_cast<const uint8_t*>(record.data()), record.size(), run, context);
                      }};
    int calls = 0;
    EXPECT_FALSE(writeTextUtf8(text, [](const char*, size_t, void* context) { return ++*static_cast<int*>(context) < 2; },
                               &calls));
    EXPECT_EQ(calls, 2); // nothing more is offered once it has refused
}

struct Piped {
    int exitCode = -1;
    std::string out, err;
};

// A program run with its standard output and error on pipes, through
// `runner` (an emulator) when one is named.
Piped runPiped(const std::string& program, const char* argument = nullptr, const char* runner = nullptr) {
    int out[2], err[2];
    Piped r;
    if (pipe(out) != 0 || pipe(err) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        if (runner) execl(runner, runner, program.c_str(), argument, nullptr);
        else execl(program.c_str(), program.c_str(), argument, nullptr);
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    char buf[65536];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) r.out.append(buf, size_t(n));
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) r.err.append(buf, size_t(n));
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A readable source's text as a reader should get it: the header flag gone,
// the rest as readableText gives it.
std::string sourceText(const std::string& source) { return readableText(source.substr(1)); }

const char* const kNine[] = {"banklist", "instruct", "instant", "philosophy", "reportreq",
                             "helpkeys", "intro",    "tactics", "agencies"};

// The nine keep their text in (their header allows the printer alone); built
// with flag 'f' the same sources give their text out, as the tour does.
TEST(TextOutEndToEnd, TheNineAndTheTourPipedGiveTheirSourcesText) {
    const std::string dir = scratchDirectory();
    for (const char* name : kNine) {
        SCOPED_TRACE(name);
        Piped kept = runPiped(std::string(PROGRAM_DIR) + "/" + name);
        EXPECT_EQ(kept.exitCode, 1);
        EXPECT_EQ(kept.out, "");
        EXPECT_NE(kept.err.find("does not allow its text to be written out"), std::string::npos) << kept.err;

        std::string source = readFile(std::string(DOCUMENTS_DIR) + "/" + name + ".txt");
        ASSERT_EQ(source[0], 'p');
        source[0] = 'f';
        writeFile(dir + "/" + name + ".txt", source);
        CommandRun built = runRavelin("build " + dir + "/" + name + ".txt -o " + dir + "/" + name);
        ASSERT_EQ(built.exitCode, 0) << built.err;
        Piped given = runPiped(dir + "/" + name);
        EXPECT_EQ(given.exitCode, 0) << given.err;
        EXPECT_EQ(given.err, "");
        EXPECT_EQ(given.out, sourceText(source));
    }
    Piped tour = runPiped(std::string(PROGRAM_DIR) + "/tour");
    EXPECT_EQ(tour.exitCode, 0);
    EXPECT_EQ(tour.out, sourceText(readFile(std::string(DOCUMENTS_DIR) + "/../examples/tour.txt")));
    std::system(("rm -rf " + dir).c_str());
}

// The colour argument is checked before the text goes out: a bad one (a
// number beyond 32 bits, one out of range, not a number) gives its message
// alone and exit code 0; a good one, or two words, the text.
TEST(TextOutEndToEnd, TheColourArgumentIsCheckedAsOnATerminal) {
    const std::string tour = std::string(PROGRAM_DIR) + "/tour";
    const std::string text = runPiped(tour).out;
    ASSERT_NE(text.find("A Tour of the Link Keys"), std::string::npos);
    for (const char* bad : {"99999999999", "19", "-1", "x"}) {
        Piped r = runPiped(tour, bad);
        EXPECT_EQ(r.exitCode, 0) << bad;
        EXPECT_EQ(r.out, "\nValid colours 0..18\n") << bad;
    }
    for (const char* good : {"12", "$12", "3 4"}) {
        Piped r = runPiped(tour, good);
        EXPECT_EQ(r.exitCode, 0) << good;
        EXPECT_EQ(r.out, text) << good;
    }
}

// The Windows program, under wine, with its output on a pipe: the text as
// on Linux (LF line ends), the colour argument checked first, and a
// document that keeps its text in refused.
TEST(WindowsEndToEnd, TextOutToAPipe) {
    const char* wine = std::getenv("RAVELIN_TEST_RUNNER");
    const char* programs = std::getenv("RAVELIN_TEST_PROGRAM_DIR");
    if (!wine || !std::strstr(wine, "wine") || !programs) GTEST_SKIP() << "runs under wine: RAVELIN_TEST_RUNNER";
    const std::string tour = std::string(programs) + "/tour.exe";
    const std::string source = readFile(std::string(DOCUMENTS_DIR) + "/../examples/tour.txt");
    Piped given = runPiped(tour, nullptr, wine);
    EXPECT_EQ(given.exitCode, 0) << given.err;
    EXPECT_EQ(given.out, sourceText(source));
    Piped bad = runPiped(tour, "19", wine);
    EXPECT_EQ(bad.exitCode, 0);
    EXPECT_EQ(bad.out, "\nValid colours 0..18\n");

    const std::string dir = scratchDirectory();
    std::string kept = source;
    kept[0] = 'p';
    writeFile(dir + "/kept.txt", kept);
    CommandRun built = runRavelin("build --target windows " + dir + "/kept.txt -o " + dir + "/kept.exe");
    ASSERT_EQ(built.exitCode, 0) << built.err;
    Piped refused = runPiped(dir + "/kept.exe", nullptr, wine);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("does not allow its text to be written out"), std::string::npos) << refused.err;
    std::system(("rm -rf " + dir).c_str());
}

} // namespace
