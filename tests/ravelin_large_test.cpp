// ravelin and the large record: where the standard record ends and the
// large one begins, the large record in every edition and its source given
// back, and a program whose large record is cut short or damaged.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "document/large_record.h"
#include "ravelin/carried_source.h"
#include "ravelin/record.h"
#include "ravelin/record_block.h"
#include "tests/ravelin_test_support.h"

namespace {

const std::string kTemplate = TEMPLATE_FILE;
const std::string kLibDir = std::string(PROGRAM_DIR) + "/../lib/ravelin";

// `lines` readable lines "Line n", the first of them linking to the last
// (within the five digits a link counts).
std::string numberedSource(unsigned lines) {
    std::string s = "p\tNumbered\nLine 1 to the end {link}" + std::to_string(lines < 99999 ? lines : 99999) + "\n";
    for (unsigned i = 2; i <= lines; i++) s += "Line " + std::to_string(i) + "\n";
    return s;
}

// The record slot of a program.
DocumentImage slotOf(const std::string& program) {
    std::string why;
    std::optional<size_t> at = findRecord(program, why);
    EXPECT_TRUE(at) << why;
    return at ? recordAt(program, *at) : DocumentImage{};
}

TEST(RavelinLarge, TheStandardRecordUpToItsLimitsTheLargeOneBeyond) {
    // Raw text of `bytes` bytes with its final LineEnd and blank, in lines of 80.
    auto rawOf = [](size_t bytes) {
        std::string t;
        while (t.size() + 80 < bytes - 1) t += std::string(79, 'x') + "\r";
        return t + std::string(bytes - 2 - t.size(), 'y') + "\r";
    };
    struct Case {
        const char* what;
        std::string source;
        bool raw, large;
        unsigned lineCount;
    } cases[] = {
        {"10000 bytes", rawOf(10000), true, false, 125},
        {"10001 bytes", rawOf(10001), true, true, 125},
        // Short lines: the standard record's bytes would hold them, its index not.
        {"6998 body lines", "p\tT\na" + std::string(6998, '\n'), false, false, 6998},
        {"6999 body lines", "p\tT\na" + std::string(6999, '\n'), false, true, 6999},
    };
    const std::string templ = readFile(kTemplate);
    const std::string dir = scratchDirectory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir + "/doc.txt", c.source);
        CommandRun r = runRavelin(std::string("build ") + (c.raw ? "--cp437 " : "") + dir + "/doc.txt -o " + dir + "/prog");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // A --cp437 source is carried after the record, where the viewer never reads.
        const std::string program = withoutCarriedSource(readFile(dir + "/prog"));
        const DocumentImage slot = slotOf(program);
        EXPECT_EQ(isLargeStub(slot), c.large);
        if (c.large) {
            // The large record follows the image, where the stub says.
            uint64_t offset, length;
            largeStubPlace(slot, offset, length);
            EXPECT_EQ(offset, templ.size());
            EXPECT_EQ(offset + length, program.size());
            const uint8_t* record = reinterpret_cast<const uint8_t*>(program.data() + offset);
            EXPECT_EQ(largeRecordFault(record, size_t(length)), nullptr);
            EXPECT_EQ(largeFigures(record).lineCount, c.lineCount);
        } else {
            EXPECT_EQ(program.size(), templ.size());
        }
        CommandRun info = runRavelin("info " + dir + "/prog");
        EXPECT_EQ(info.exitCode, 0) << info.err;
        EXPECT_NE(info.out.find("line-count: " + std::to_string(c.lineCount) + "\n"), std::string::npos) << info.out;
        EXPECT_EQ(info.out.find("record: large") != std::string::npos, c.large) << info.out;
        EXPECT_NE(info.out.find("well-formed: yes"), std::string::npos) << info.out;
    }
    std::filesystem::remove_all(dir);
}

TEST(RavelinLarge, EveryEditionCarriesItAndGivesItsSourceBack) {
    const std::string dir = scratchDirectory();
    writeFile(dir + "/doc.txt", numberedSource(100000));
    ASSERT_EQ(runRavelin("build " + dir + "/doc.txt -o " + dir + "/native").exitCode, 0);
    const std::string native = readFile(dir + "/native");
    const std::string large = native.substr(readFile(kTemplate).size());
    ASSERT_EQ(largeRecordFault(reinterpret_cast<const uint8_t*>(large.data()), large.size()), nullptr);
    CommandRun nativeInfo = runRavelin("info " + dir + "/native");
    ASSERT_EQ(nativeInfo.exitCode, 0) << nativeInfo.err;
    EXPECT_NE(nativeInfo.out.find("record: large, 100000 lines, its index every 16 lines\n"), std::string::npos)
        << nativeInfo.out;

    struct Edition {
        const char* target;
        const char* templateFile; // in the templates' folder; empty: the machine's own
    } editions[] = {
        {"linux-x86_64", ""},
        {"linux-arm64", "viewer-linux-arm64"},
        {"windows", "viewer-windows.exe"},
        {"web", "viewer-web.html"},
    };
    // The targets this build made templates for.
#ifdef WEB_DIR
    const std::string built = ",linux-x86_64,web," CROSS_TARGETS ",";
#else
    const std::string built = ",linux-x86_64," CROSS_TARGETS ",";
#endif
    for (const Edition& e : editions) {
        SCOPED_TRACE(e.target);
        if (built.find(std::string(",") + e.target + ",") == std::string::npos) continue;
        const std::string out = dir + "/" + e.target;
        CommandRun r = runRavelin("build --target " + std::string(e.target) + " " + dir + "/doc.txt -o " + out);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string edition = readFile(out);
        // The same large record: after a program's image, or in a page's block.
        std::string carried;
        if (std::string(e.target) == "web") {
            std::string why;
            std::optional<std::pair<size_t, size_t>> block = findRecordBlock(edition, why);
            ASSERT_TRUE(block) << why;
            std::optional<std::string> bytes =
                decodeBlockBytes(std::string_view(edition).substr(block->first, block->second - block->first), why);
            ASSERT_TRUE(bytes) << why;
            carried = *bytes;
        } else {
            const std::string templ = *e.templateFile ? readFile(kLibDir + "/" + e.templateFile) : readFile(kTemplate);
            ASSERT_GT(edition.size(), templ.size());
            EXPECT_TRUE(isLargeStub(slotOf(edition)));
            carried = edition.substr(templ.size());
        }
        EXPECT_TRUE(carried == large);
        CommandRun info = runRavelin("info " + out);
        EXPECT_EQ(info.exitCode, 0) << info.err;
        // Past the file's name and kind, the figures are the native program's.
        auto figures = [](const std::string& s) { return s.substr(s.find("\nrecord:")); };
        EXPECT_EQ(figures(info.out), figures(nativeInfo.out));

        // Its source builds the same record again.
        ASSERT_EQ(runRavelin("source " + out + " -o " + dir + "/back.txt").exitCode, 0);
        ASSERT_EQ(runRavelin("build " + dir + "/back.txt -o " + dir + "/again").exitCode, 0);
        EXPECT_TRUE(readFile(dir + "/again") == native);
    }
    std::filesystem::remove_all(dir);
}

TEST(RavelinLarge, TheProgramWritesTheWholeTextToAFileOrPipe) {
    // A header that lets the text out, 7500 lines, a style and a link.
    std::string source = "f\tLong\n{b}Line 1{/b} to the last {link}7500\n", want = "        Long\nLine 1 to the last \n";
    for (int i = 2; i <= 7500; i++) {
        source += "Line " + std::to_string(i) + "\n";
        want += "Line " + std::to_string(i) + "\n";
    }
    const std::string dir = scratchDirectory();
    writeFile(dir + "/doc.txt", source);
    ASSERT_EQ(runRavelin("build " + dir + "/doc.txt -o " + dir + "/prog").exitCode, 0);
    ASSERT_TRUE(isLargeStub(slotOf(readFile(dir + "/prog"))));
    EXPECT_TRUE(commandOutput(dir + "/prog </dev/null | cat") == want);
    std::filesystem::remove_all(dir);
}

TEST(RavelinLarge, ACutOrDamagedLargeRecordIsRefusedByInfoAndByTheProgram) {
    const std::string dir = scratchDirectory();
    writeFile(dir + "/doc.txt", numberedSource(8000));
    ASSERT_EQ(runRavelin("build " + dir + "/doc.txt -o " + dir + "/prog").exitCode, 0);
    const std::string program = readFile(dir + "/prog");
    struct Case {
        const char* what;
        std::string bytes;
        const char* info;    // what info says
        const char* refusal; // what the program says before it starts
    } cases[] = {
        {"cut short", program.substr(0, program.size() - 1), "cut short or damaged: its large record",
         "it is cut short or cannot be read"},
        {"its final LineEnd gone", program.substr(0, program.size() - 2) + "x ",
         "error: the large record is damaged: its text does not end in a line end and one blank",
         "its text does not end in a line end and one blank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir + "/bad", c.bytes);
        CommandRun info = runRavelin("info " + dir + "/bad");
        EXPECT_EQ(info.exitCode, 1);
        EXPECT_NE((info.out + info.err).find(c.info), std::string::npos) << info.out << info.err;
        // The program refuses at once, whatever its output is.
        const std::string said = commandOutput("chmod +x " + dir + "/bad && " + dir + "/bad </dev/null 2>&1; echo exit $?");
        EXPECT_NE(said.find(": the document this program carries is damaged: " + std::string(c.refusal) + "\nexit 1\n"),
                  std::string::npos)
            << said;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
