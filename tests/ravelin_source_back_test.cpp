// The source back: `ravelin source` gives the very file any edition was built
// from, `ravelin source --record` the readable form of its record, and
// building that form again gives the same edition byte for byte, less the
// source the first one carried; and `ravelin build` without -o names the program after its
// source, never writing over the source itself.
#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "ravelin/carried_source.h"
#include "tests/ravelin_test_support.h"

namespace {

// The seeds are reached by a path relative to the documents folder. If that folder moves, opendir
// in sources() fails quietly and the count check there reports it.
const std::string kFuzzSources = std::string(DOCUMENTS_DIR) + "/../fuzz/corpus/fuzz_source";

// One document for the first build. `raw` and `options` go to that build alone; the second build
// must manage without them. `what` just labels a failure.
struct Source {
    std::string what;
    std::string bytes;
    bool raw = false;        // --cp437
    std::string options;     // more options of the first build
    bool mayBeRefused = false; // a fuzz seed may hold faults that build refuses
};

// Gathers the documents to take round: the documents on disk, the fuzz seeds, then small texts
// written here for one property apiece.
std::vector<Source> sources() {
    std::vector<Source> all;
    for (const char* name : {"banklist", "instruct", "instant", "philosophy", "reportreq", "helpkeys", "intro",
                             "tactics", "agencies", "sample"})
        all.push_back({name, readFile(std::string(DOCUMENTS_DIR) + "/" + name + ".txt"), false, ""});
    all.push_back({"tour", readFile(std::string(DOCUMENTS_DIR) + "/../examples/tour.txt"), false, ""});
    // The fuzz target's seeds: the first byte says the form, odd for --cp437.
    if (DIR* d = opendir(kFuzzSources.c_str())) {
        // readdir gives names in no set order, so a seed is known by its file name in the trace,
        // not by its place in the list.
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::string seed = readFile(kFuzzSources + "/" + e->d_name);
            // An empty seed has no form byte to read, and substr(1) on it would throw.
            if (seed.empty()) continue;
            // The form byte is cut off before the rest is built. A seed starting with the
            // character '1' (0x31, odd) is raw, one starting with '0' (0x30, even) is readable
            // source.
            all.push_back({std::string("fuzz seed ") + e->d_name, seed.substr(1), (seed[0] & 1) != 0, "", true});
        }
        closedir(d);
    }
    // Ten named documents and the tour make 11, so more than 11 means at least one seed was read.
    // It is EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_GT(all.size(), 11u) << "no seeds in " << kFuzzSources;

    std::string everyByte; // every byte a record holds as a character, 64 a line
    // `n` counts the bytes kept, not `b`, so skipped codes do not shorten a line. Of 256 codes 253
    // are kept: three lines of 64 and a last one of 61, which the "\r" added after the loop ends.
    for (int b = 0, n = 0; b < 256; b++) {
        // In a raw source CR and LF are line ends, not characters, and 15 starts a link. The link
        // is added after the loop, with a target that exists.
        if (b == '\r' || b == '\n' || b == 15) continue;
        everyByte += char(b);
        if (++n % 64 == 0) everyByte += '\r';
    }
    // The literal is split after \x0f because the escape would otherwise take the 2 as another hex
    // digit.
    everyByte += "\r\x0f" "2 and a link\r";
    all.push_back({"every byte, raw", everyByte, true, ""});
    all.push_back({"a header by accident, raw", "first line\rand a body\r", true, ""});
    // Targets past the end, zero and absent. A build without --strict warns of these and still
    // succeeds, so this source is not marked as one that may be refused.
    all.push_back({"links to no line, raw", "p\tT\r\x0f" "99 past\r1\x0f" "0 zero\r\x0f\r", true, ""});
    // The second build is given no --colours, so the readable form of the record has to state
    // these three values itself.
    all.push_back({"colours of its own", "p\tT\nx\n", false, "--colours 1,0x2F,200"});
    all.push_back({"named anchors and a link's words",
                   "p\tT\n\t1{link b}  Part b\n{anchor a}a, {link b}to b{/link}\n{anchor b}b {b}2{/b}{link a}\n", false,
                   ""});
    all.push_back({"a title and nothing else", "#\tOnly a title\n", false, ""});
    all.push_back({"no header, a blank first line", "\n{{x} ☺ ═\n", false, ""});
    // `source` must give back the BOM and the CR LF line ends as they were, while the readable
    // form may differ as long as it builds the same record.
    all.push_back({"a BOM, CR LF, typography, names and anchors",
                   "\xEF\xBB\xBF{header f}\tA “Title” — of sorts\r\n\t1{link end}  To the end…\r\n"
                   "{anchor end}The end\u00A0™\r\n",
                   false, ""});
    std::string large = "p\tA large one\n";
    // 8000 lines are past the 6998 body lines a standard record holds, so this document needs the
    // large record.
    for (int k = 0; k < 8000; k++) large += "{anchor l" + std::to_string(k) + "}line " + std::to_string(k) + "\n";
    all.push_back({"a large record, with anchors", large, false, ""});
    // `source` must return the Markdown itself. The second build reads the record's readable form,
    // so it gets no --from.
    all.push_back({"Markdown", "# Notes\n\nSome *text*, a [link](#more) and `{code}`.\n\n## More\n\n- one\n- two\n", false,
                   "--from markdown"});
    all.push_back({"plain text", "${name} { list; }\tand a tab\n" + std::string(90, 'w') + " wrapped\n", false,
                   "--from plain --title Notes"});
    return all;
}

// A target and whether this build has the template for it. Tests skip a target that is not built
// instead of failing on it.
struct Edition {
    const char* target;
    bool built;
};

std::vector<Edition> editions() {
    // Commas at both ends let a search for ",windows," match a whole name in the list, the first
    // and last included, and never a part of a longer name.
    const std::string cross = "," CROSS_TARGETS ",";
    bool web = false;
#ifdef WEB_DIR
    web = true;
#endif
    return {{"linux-x86_64", true},
            {"linux-arm64", cross.find(",linux-arm64,") != std::string::npos},
            {"windows", cross.find(",windows,") != std::string::npos},
            {"web", web}};
}

} // namespace

// Each source goes through four runs per target: build, `source` compared with the bytes written,
// `source --record` into back.txt, and a build of back.txt compared with the first edition. The
// files are overwritten on each pass, so a failed step ends the test with ASSERT before a later
// step can read a stale file.
TEST(SourceBack, EveryEditionsSourceBuildsTheSameEditionAgain) {
    std::string dir = scratchDirectory();
    // The two builds under one name: a page takes its file's name as the
    // title of a document without a header line.
    ASSERT_EQ(mkdir((dir + "/first").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/again").c_str(), 0755), 0);
    for (const Source& s : sources()) {
        SCOPED_TRACE(s.what);
        writeFile(dir + "/source", s.bytes);
        for (const Edition& e : editions()) {
            if (!e.built) continue;
            SCOPED_TRACE(e.target);
            const std::string target = std::string(" --target ") + e.target + " ";
            CommandRun first = runRavelin("build" + target + (s.raw ? "--cp437 " : "") + s.options + " " + dir +
                                          "/source -o " + dir + "/first/doc");
            // Leaves the loop over targets, not the one over sources: once a seed is refused for
            // one target, the others are not tried and the next source follows.
            if (first.exitCode != 0 && s.mayBeRefused) break;
            ASSERT_EQ(first.exitCode, 0) << first.err;
            CommandRun author = runRavelin("source " + dir + "/first/doc");
            ASSERT_EQ(author.exitCode, 0) << author.err;
            EXPECT_TRUE(author.out == s.bytes) << author.out;
            CommandRun back = runRavelin("source --record " + dir + "/first/doc -o " + dir + "/back.txt");
            ASSERT_EQ(back.exitCode, 0) << back.err;
            EXPECT_EQ(back.out, "");
            // Neither --cp437 nor the source's options are passed here. Whatever they changed in
            // the record has to be written out in back.txt, or the comparison below fails.
            CommandRun again = runRavelin("build" + target + dir + "/back.txt -o " + dir + "/again/doc");
            ASSERT_EQ(again.exitCode, 0) << again.err << readFile(dir + "/back.txt");
            const std::string built = readFile(dir + "/again/doc");
            EXPECT_TRUE(withoutCarriedSource(readFile(dir + "/first/doc")) == built) << readFile(dir + "/back.txt");
            // The readable form of a record is its own source: nothing is carried.
            EXPECT_TRUE(withoutCarriedSource(built) == built);
        }
    }
}

// The contents line and the first body line both link to b before its anchor appears, so names
// must resolve forwards. The text must return with a and b as names, not as line numbers.
TEST(SourceBack, AnchorsComeBackByName) {
    std::string dir = scratchDirectory();
    writeFile(dir + "/source", "p\tT\n\t1{link b}  Part b\n{anchor a}a, {link b}to b{/link}\n{anchor b}b\n");
    ASSERT_EQ(runRavelin("build " + dir + "/source -o " + dir + "/doc").exitCode, 0);
    CommandRun back = runRavelin("source " + dir + "/doc");
    EXPECT_EQ(back.out, "p\tT\n\t1{link b}  Part b\n{anchor a}a, {link b}to b{/link}\n{anchor b}b\n");
    CommandRun info = runRavelin("info " + dir + "/doc");
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("well-formed: yes"), std::string::npos);
}

// These programs were made by the project's own build, not by a run in this test, so their sources
// are compared with the files in the documents and examples folders.
TEST(SourceBack, EachProgramOfTheBuildGivesBackItsOwnSource) {
    for (const char* name : {"banklist", "instruct", "instant", "philosophy", "reportreq", "helpkeys", "intro",
                             "tactics", "agencies", "sample", "tour"}) {
        SCOPED_TRACE(name);
        std::string folder = std::string(name) == "tour" ? "/../examples/" : "/";
        CommandRun r = runRavelin(std::string("source ") + PROGRAM_DIR + "/" + name);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.out == readFile(std::string(DOCUMENTS_DIR) + folder + name + ".txt")) << r.out;
    }
}

// Exit code 1 stands for a file that cannot be used, 2 for a command line that cannot be. Either
// way standard output stays empty, so a caller that redirects it gets no partial source.
TEST(SourceBack, WhatIsNoEditionOrCannotBeWrittenIsRefused) {
    std::string dir = scratchDirectory();
    writeFile(dir + "/notes.txt", "p\tNotes\nx\n");
    std::string program = readFile(std::string(PROGRAM_DIR) + "/sample");
    writeFile(dir + "/cut", program.substr(0, program.size() / 2));
    // 64 bytes is just the ELF header: enough to be told as a program, with no room for a record.
    writeFile(dir + "/elf", program.substr(0, 64));
    struct Case {
        const char* what;
        std::string arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {"a source", dir + "/notes.txt", 1, dir + "/notes.txt:1:1: error: this is no program, page or .exe"},
        {"a program with no record", dir + "/elf", 1, dir + "/elf:1:1: error: this program holds no document record"},
        {"missing", dir + "/none", 1, dir + "/none:1:1: error: cannot read"},
        {"over itself", dir + "/cut -o " + dir + "/cut", 1, "would overwrite the document it comes from"},
        {"into no directory", std::string(PROGRAM_DIR) + "/sample -o " + dir + "/no/such.txt", 1,
         dir + "/no/such.txt:1:1: error: cannot write the source"},
        {"two editions", dir + "/a " + dir + "/b", 2, "source takes one PROGRAM, PAGE or EXE"},
        {"-o alone", std::string(PROGRAM_DIR) + "/sample -o", 2, "-o needs the SOURCE to write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandRun r = runRavelin("source " + c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The run that named this file as both input and output must have left it as it was.
    EXPECT_EQ(readFile(dir + "/cut"), program.substr(0, program.size() / 2));
}

// The name is the source's without its extension, plus what the target adds: nothing for
// linux-x86_64, "-arm64", ".html" or ".exe". A leading dot starts no extension, so ".notes"
// becomes ".notes.html". A source without an extension would get its own name on linux-x86_64, and
// that build is refused.
TEST(BuildWithoutOutput, TheProgramIsNamedAfterItsSourceAndNeverOverwritesIt) {
    const std::string text = "p\tNotes\nx\n";
    std::string expected = scratchDirectory() + "/expected";
    writeFile(expected + ".txt", text);
    ASSERT_EQ(runRavelin("build " + expected + ".txt -o " + expected).exitCode, 0);
    struct Case {
        std::string source, target, program; // program "" when the build is refused
    } cases[] = {
        {"notes.txt", "linux-x86_64", "notes"},
        {"notes.txt", "linux-arm64", "notes-arm64"},
        {"notes.txt", "web", "notes.html"},
        {"notes.txt", "windows", "notes.exe"},
        {"v1.2/notes", "web", "v1.2/notes.html"}, // a dot in the directory is no extension
        {".notes", "web", ".notes.html"},
        {"notes", "linux-x86_64", ""},
        {"v1.2/notes", "linux-x86_64", ""},
    };
    for (const Case& c : cases) {
        bool built = false;
        for (const Edition& e : editions()) built = built || (e.built && c.target == e.target);
        if (!built) continue;
        SCOPED_TRACE(c.source + " " + c.target);
        // A fresh folder per case, so that a program left by one row cannot pass for the output of
        // another.
        std::string dir = scratchDirectory();
        ASSERT_EQ(std::system(("mkdir " + dir + "/v1.2").c_str()), 0);
        writeFile(dir + "/" + c.source, text);
        CommandRun r = runRavelin("build --target " + c.target + " " + dir + "/" + c.source);
        // Checked before the cases part, so it holds for refused and successful builds alike.
        EXPECT_EQ(readFile(dir + "/" + c.source), text);
        if (c.program.empty()) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(r.err.find(dir + "/" + c.source + ":1:1: error: the program " + dir + "/" + c.source +
                                 " would overwrite its source: name it with -o"),
                      std::string::npos)
                << r.err;
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.err;
        CommandRun info = runRavelin("info " + dir + "/" + c.program);
        EXPECT_EQ(info.exitCode, 0) << info.err;
        // `expected` was built for linux-x86_64 from the same text under another name, so equality
        // also shows that the source's name does not reach the program.
        if (c.target == "linux-x86_64") {
            EXPECT_TRUE(readFile(dir + "/" + c.program) == readFile(expected));
        }
    }
}

TEST(BuildWithoutOutput, AMissingSourceIsNamedSoAndAnotherTargetsProgramIsLeftAsItIs) {
    std::string dir = scratchDirectory();
    // Without an extension the program would take the source's own name, yet the message must
    // speak of the missing file and not of overwriting.
    CommandRun missing = runRavelin("build " + dir + "/notes");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find(dir + "/notes:1:1: error: cannot read the source: No such file"), std::string::npos)
        << missing.err;

    // Each target's program under a name of its own, and none written over
    // a program of another target that stands where this one would go.
    writeFile(dir + "/notes.txt", "p\tNotes\nx\n");
    std::vector<std::string> built;
    for (const Edition& e : editions()) {
        if (!e.built) continue;
        SCOPED_TRACE(e.target);
        ASSERT_EQ(runRavelin(std::string("build --target ") + e.target + " " + dir + "/notes.txt").exitCode, 0);
        built.push_back(e.target);
    }
    std::string native = readFile(dir + "/notes");
    for (const std::string& other : built) {
        if (other == "linux-x86_64") continue;
        SCOPED_TRACE(other);
        // An explicit -o may replace whatever stands there, which is how the other target's
        // program gets under the native name.
        ASSERT_EQ(runRavelin("build --target " + other + " " + dir + "/notes.txt -o " + dir + "/notes").exitCode, 0);
        const std::string there = readFile(dir + "/notes");
        CommandRun r = runRavelin("build " + dir + "/notes.txt");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(dir + "/notes:1:1: error: a program for " + other +
                             " is there, and this one is for linux-x86_64: it is left as it is; name this one with -o"),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(readFile(dir + "/notes") == there);
    }
    // Its own target's program is made again.
    writeFile(dir + "/notes", native.substr(0, 100));
    EXPECT_EQ(runRavelin("build " + dir + "/notes.txt").exitCode, 0);
    EXPECT_TRUE(readFile(dir + "/notes") == native);
}
