// The author's source an edition carries: what info says of it, a damaged
// block said so, and the warning a source without a header line gets.
#include <gtest/gtest.h>

#include <string>

#include "tests/ravelin_test_support.h"

namespace {

// Names, an anchor, typography and CR LF: its record's readable form is another text.
const std::string kAuthorSource = "{header f}\tNotes — first\r\n1{link end} to the end\r\n{anchor end}“The end”\r\n";

// WEB_DIR is settled when the tests are compiled, so the web part of the damage test is compiled
// either way and merely passed over at run time when it is not defined.
bool webBuilt() {
#ifdef WEB_DIR
    return true;
#else
    return false;
#endif
}

} // namespace

// Each build goes through the command line, and info is then asked about the file written. The
// size it gives must be that of the file handed to build, in bytes: 79 for the notes, where each
// dash or curly quote counts three.
TEST(CarriedSource, InfoSaysWhatIsCarriedAndOnlyWhenItIs) {
    const std::string dir = scratchDirectory();
    writeFile(dir + "/notes.txt", kAuthorSource);
    ASSERT_EQ(runRavelin("build " + dir + "/notes.txt -o " + dir + "/notes").exitCode, 0);
    // The literal is split after \x06 because b is a hexadecimal digit: unsplit, the compiler
    // would read \x06b as one character. The text is 13 bytes long.
    const std::string rawSource = "p\tRaw\r\x06" "bold\x05\r";
    writeFile(dir + "/raw.txt", rawSource);
    ASSERT_EQ(runRavelin("build --cp437 " + dir + "/raw.txt -o " + dir + "/raw").exitCode, 0);

    CommandRun info = runRavelin("info " + dir + "/notes");
    EXPECT_EQ(info.exitCode, 0) << info.err;
    // The kind and source lines are matched as one string, so the source line must follow directly
    // after the kind.
    EXPECT_NE(info.out.find("kind: program\nsource: the author's own, " + std::to_string(kAuthorSource.size()) +
                            " bytes (readable form), carried in "),
              std::string::npos)
        << info.out;
    CommandRun raw = runRavelin("info " + dir + "/raw");
    EXPECT_NE(raw.out.find("source: the author's own, " + std::to_string(rawSource.size()) + " bytes (cp437 form)"),
              std::string::npos)
        << raw.out;
    // Without --record, source gives back the carried text byte for byte, control codes and bare
    // CRs included.
    EXPECT_EQ(runRavelin("source " + dir + "/raw").out, rawSource);
    // Plain text and Markdown say their form too.
    for (const char* form : {"plain", "markdown"}) {
        ASSERT_EQ(runRavelin(std::string("build --from ") + form + " " + dir + "/notes.txt -o " + dir + "/" + form)
                      .exitCode,
                  0);
        CommandRun of = runRavelin("info " + dir + "/" + form);
        EXPECT_NE(of.out.find(" bytes (" + std::string(form) + " form)"), std::string::npos) << of.out;
    }
    // A program built from its record's readable form carries nothing more.
    CommandRun sample = runRavelin(std::string("info ") + PROGRAM_DIR + "/sample");
    EXPECT_EQ(sample.exitCode, 0);
    // The label itself must be absent, so a source line with an empty or zero value would fail
    // here too.
    EXPECT_EQ(sample.out.find("source:"), std::string::npos) << sample.out;
}

// Damage to the carried block must cost the reader only the author's text. Each damaged copy is
// asked for its source, which must fail with the reason, and then for its record, which must come
// back exactly as it was before the damage.
TEST(CarriedSource, ADamagedBlockIsSaidSoAndTheRecordStillComesBack) {
    const std::string dir = scratchDirectory();
    writeFile(dir + "/notes.txt", kAuthorSource);
    ASSERT_EQ(runRavelin("build " + dir + "/notes.txt -o " + dir + "/notes").exitCode, 0);
    const std::string program = readFile(dir + "/notes");
    const std::string record = runRavelin("source --record " + dir + "/notes").out;
    ASSERT_NE(record, "");
    // The two texts have to differ, or a --record that wrongly gave the carried source would pass
    // the comparisons below.
    ASSERT_NE(record, kAuthorSource);

    std::string flipped = program;
    // XOR with a nonzero mask changes the byte whatever it was, and the length stays the same, so
    // only the digest can tell.
    flipped[program.size() - 24] ^= 0x55; // in the packed bytes
    // The cuts and the changed byte lie at the end of the program, away from the record. After the
    // longer cut the block must still be noticed, since the reason expected is a block cut short.
    struct Case {
        const char* what;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"cut by a byte", program.substr(0, program.size() - 1), "the block is cut short"},
        {"cut to its head", program.substr(0, program.size() - 60), "the block is cut short"},
        {"a byte changed", flipped, "its bytes do not match its digest"},
    };
    if (webBuilt()) {
        ASSERT_EQ(runRavelin("build --target web " + dir + "/notes.txt -o " + dir + "/notes.html").exitCode, 0);
        std::string page = readFile(dir + "/notes.html");
        const size_t block = page.find("application/x-ravelin-source");
        ASSERT_NE(block, std::string::npos);
        // Finds the first space after the checksum label and goes 20 characters on, which lands in
        // the data and not in the label.
        const size_t letter = page.find(' ', page.find("crc32:", block)) + 20;
        // An A becomes B and anything else becomes A, so the character always changes.
        page[letter] = page[letter] == 'A' ? 'B' : 'A';
        const std::string path = dir + "/damaged.html";
        writeFile(path, page);
        CommandRun r = runRavelin("source " + path);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(path + ":1:1: error: its author's source is damaged: its block is cut or changed"),
                  std::string::npos)
            << r.err;
        // The page must give the same record text as the program built from the same notes.
        EXPECT_EQ(runRavelin("source --record " + path).out, record);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir + "/damaged";
        writeFile(path, c.bytes);
        CommandRun r = runRavelin("source " + path);
        EXPECT_EQ(r.exitCode, 1);
        // Nothing of the damaged text may reach standard output, where a redirect would keep it as
        // if it were whole.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(path + ":1:1: error: its author's source is damaged: " + c.why +
                             "; --record gives the readable form of its record"),
                  std::string::npos)
            << r.err;
        CommandRun info = runRavelin("info " + path);
        // Info fails because of the block, yet still calls the file well-formed.
        EXPECT_EQ(info.exitCode, 1);
        EXPECT_NE(info.out.find("well-formed: yes"), std::string::npos) << info.out;
        EXPECT_NE(info.err.find(c.why), std::string::npos) << info.err;
        CommandRun back = runRavelin("source --record " + path);
        EXPECT_EQ(back.exitCode, 0) << back.err;
        EXPECT_EQ(back.out, record);
    }
}

TEST(HeaderLine, ASourceWithoutOneIsBuiltWithAWarningThatSaysHowToAllowPrinting) {
    const std::string dir = scratchDirectory();
    const std::string warning = "warning: the document has no header line, so its readers can neither print it nor "
                                "write out its text: to allow both, begin it with {header f} and its title";
    // The last field is compared with whether the warning was found, so the table checks its
    // absence as strictly as its presence.
    struct Case {
        const char* what;
        std::string source;
        const char* options;
        bool warned;
    } cases[] = {
        {"no header line", "Just some text\nand more\n", "", true},
        {"an empty source", "", "", true},
        {"a header line", "{header f}\tNotes\ntext\n", "", false},
        {"a header line as the record holds it", "p\tNotes\ntext\n", "", false},
        {"a --cp437 text: its bytes are the record's", "Just some text\r", "--cp437 ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir + "/doc.txt", c.source);
        CommandRun r = runRavelin(std::string("build ") + c.options + dir + "/doc.txt -o " + dir + "/doc");
        // It is a warning only: the program is built and the exit code stays 0.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find(dir + "/doc.txt:1:1: " + warning) != std::string::npos, c.warned) << r.err;
    }
}
