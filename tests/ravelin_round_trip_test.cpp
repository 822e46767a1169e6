// One round trip for every record: what `info` calls well-formed `source`
// writes and `build` makes again byte for byte; what no source builds again
// `info` calls not well-formed and `source` refuses. And how an edition is
// told: a program by its image, a page by its markup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/control_codes.h"
#include "document/large_record.h"
#include "ravelin/carried_source.h"
#include "ravelin/record.h"
#include "ravelin/record_block.h"
#include "tests/ravelin_test_support.h"

namespace {

const std::string kTemplate = TEMPLATE_FILE;

// The native template with `record` in its slot.
std::string programWith(const DocumentImage& record) {
    std::string image = readFile(kTemplate), why;
    std::optional<size_t> at = findRecord(image, why);
    EXPECT_TRUE(at) << why;
    if (at) std::memcpy(image.data() + *at, &record, sizeof record);
    return image;
}

// A standard record of `text` as it stands, its length its text's.
std::string programOf(const std::string& text) {
    DocumentImage r = fillRecord(text, kDefaultColours);
    return programWith(r);
}

// The native template carrying `large` after its image, as a large record.
std::string programWithLarge(const std::string& large) {
    std::string image = readFile(kTemplate);
    std::string program = programWith(largeStub(image.size(), large.size(), kDefaultColours));
    return program + large;
}

// A text of `lines` body lines, which the standard record cannot index.
std::string manyLines(int lines) {
    return std::string(size_t(lines - 1), char(LineEnd)) + "x\r ";
}

} // namespace

TEST(RecordRoundTrip, WhatNoSourceBuildsAgainIsNotWellFormedAndGetsNoSource) {
    std::string lineTooWide = "p\tT\r" + std::string(81, 'x') + "\r ";
    std::string large = manyLines(7000);
    struct Case {
        const char* what;
        std::string program;
        std::string fault; // a part of the refusal both commands give
    } cases[] = {
        {"a last byte that is not the blank", programOf("p\tT\rx\rX"),
         "3:1: error: the text ends in the byte 0x58 where a record keeps one blank"},
        {"a line edited to 81 columns", programOf(lineTooWide), "2:81: error: the line is 81 columns wide"},
        {"more body lines than the standard record indexes", programOf(manyLines(6999)),
         "error: the record holds 6999 body lines, and the standard record 6998"},
        {"a large record of a text the standard record holds", programWithLarge(largeRecordOf("p\tT\rx\r ", kDefaultColours)),
         "error: the large record holds a text of 7 bytes and 1 line, which the standard record holds"},
        {"a large record whose last byte is not the blank",
         programWithLarge(largeRecordOf(large.substr(0, large.size() - 1) + "X", kDefaultColours)),
         "error: the large record's text ends in the byte 0x58"},
        {"a large record with bytes after its text", programWithLarge(largeRecordOf(large, kDefaultColours) + "junk"),
         "error: the large record holds 4 bytes after its text"},
    };
    std::string dir = scratchDirectory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir + "/program", c.program);
        CommandRun info = runRavelin("info " + dir + "/program");
        EXPECT_EQ(info.exitCode, 1);
        EXPECT_NE(info.out.find("well-formed: no\n"), std::string::npos) << info.out;
        EXPECT_NE(info.err.find(c.fault), std::string::npos) << info.err;
        CommandRun source = runRavelin("source " + dir + "/program");
        EXPECT_EQ(source.exitCode, 1);
        EXPECT_EQ(source.out, "");
        EXPECT_NE(source.err.find(c.fault), std::string::npos) << source.err;
        EXPECT_NE(source.err.find("no source of it builds it again: none is written"), std::string::npos)
            << source.err;
    }
    // The sound large record beside them comes back and builds again.
    writeFile(dir + "/program", programWithLarge(largeRecordOf(large, kDefaultColours)));
    EXPECT_EQ(runRavelin("source " + dir + "/program -o " + dir + "/back.txt").exitCode, 0);
    EXPECT_EQ(runRavelin("build " + dir + "/back.txt -o " + dir + "/again").exitCode, 0);
    EXPECT_TRUE(readFile(dir + "/again") == readFile(dir + "/program"));
}

TEST(RecordRoundTrip, ALinkToNoLineIsBuiltWithAWarningAndGivenBack) {
    std::string dir = scratchDirectory();
    // To line 99 of 4, to line 0, and no digits: the viewer's "Invalid line number".
    writeFile(dir + "/links.txt", "p\tT\nsee\x0f" "99 x\n\x0f" "0 zero\n\x0fy none\nlast\n");
    CommandRun built = runRavelin("build --cp437 " + dir + "/links.txt -o " + dir + "/links");
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const std::string file = dir + "/links.txt:";
    EXPECT_NE(built.err.find(file + "2:4: warning: the link leads to line 99, and the document has 4 lines"),
              std::string::npos)
        << built.err;
    EXPECT_NE(built.err.find(file + "3:1: warning: the link leads to line 0"), std::string::npos) << built.err;
    EXPECT_NE(built.err.find(file + "4:1: warning: a link with no target"), std::string::npos) << built.err;

    CommandRun info = runRavelin("info " + dir + "/links");
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("well-formed: yes\n"), std::string::npos) << info.out;
    EXPECT_NE(info.err.find(dir + "/links:2:4: warning: the link leads to line 99"), std::string::npos) << info.err;

    // The program carries its raw source; its record's readable form builds it again.
    EXPECT_EQ(runRavelin("source " + dir + "/links").out, readFile(dir + "/links.txt"));
    CommandRun source = runRavelin("source --record " + dir + "/links -o " + dir + "/back.txt");
    ASSERT_EQ(source.exitCode, 0) << source.err;
    EXPECT_EQ(readFile(dir + "/back.txt"), "p\tT\nsee{link}99 x\n{link}0 zero\n{link}y none\nlast\n");
    CommandRun again = runRavelin("build " + dir + "/back.txt -o " + dir + "/again");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(readFile(dir + "/again") == withoutCarriedSource(readFile(dir + "/links")));

    // --strict refuses them, in the source and in the record.
    CommandRun strict = runRavelin("build --strict --cp437 " + dir + "/links.txt -o " + dir + "/strict");
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_NE(strict.err.find(file + "2:4: error: the link leads to line 99"), std::string::npos) << strict.err;
    EXPECT_FALSE(fileExists(dir + "/strict"));
    CommandRun strictInfo = runRavelin("info --strict " + dir + "/links");
    EXPECT_EQ(strictInfo.exitCode, 1);
    EXPECT_NE(strictInfo.out.find("well-formed: no\n"), std::string::npos) << strictInfo.out;
}

TEST(EditionKind, AProgramIsReadFromItsRecordAPageFromItsMarkup) {
    std::string dir = scratchDirectory();
    // A program whose text carries a whole record block, of another record.
    std::string block = encodeRecordBlock(fillRecord("p\tFake\rfake text\r ", kDefaultColours));
    std::string text = "p\tThe real title\r" + std::string(kRecordBlockStart) + "\r";
    for (size_t at = 0; at < block.size(); at += 60) text += block.substr(at, 60) + "\r";
    text += std::string(kRecordBlockEnd) + "\rthe real text\r";
    writeFile(dir + "/carrier.txt", text);
    ASSERT_EQ(runRavelin("build --cp437 " + dir + "/carrier.txt -o " + dir + "/carrier").exitCode, 0);
    CommandRun info = runRavelin("info " + dir + "/carrier");
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("kind: program\n"), std::string::npos) << info.out;
    CommandRun source = runRavelin("source " + dir + "/carrier");
    EXPECT_EQ(source.exitCode, 0) << source.err;
    EXPECT_NE(source.out.find("the real text"), std::string::npos) << source.out;

    // A manual that quotes the block's start line is a source like any other.
    writeFile(dir + "/manual.txt", "p\tManual\nA page's record block starts with\n" + std::string(kRecordBlockStart) +
                                       "\nand ends with " + std::string(kRecordBlockEnd) + "\n");
    CommandRun manual = runRavelin("info " + dir + "/manual.txt");
    EXPECT_EQ(manual.exitCode, 0) << manual.err;
    EXPECT_NE(manual.out.find("kind: readable source\n"), std::string::npos) << manual.out;

    // In a page, the block counts only where the template page holds it:
    // the first script element.
#ifdef WEB_DIR
    writeFile(dir + "/doc.txt", "p\tT\nx\n");
    ASSERT_EQ(runRavelin("build --target web " + dir + "/doc.txt -o " + dir + "/doc.html").exitCode, 0);
    EXPECT_EQ(runRavelin("source " + dir + "/doc.html").exitCode, 0);
    std::string page = readFile(dir + "/doc.html");
    page.insert(page.find(kRecordBlockStart), "<script></script>");
    writeFile(dir + "/moved.html", page);
    CommandRun moved = runRavelin("source " + dir + "/moved.html");
    EXPECT_EQ(moved.exitCode, 1);
    EXPECT_NE(moved.err.find("this is no program, page or .exe that ravelin wrote"), std::string::npos) << moved.err;
#endif
}

TEST(RecordLookup, ACutRecordAndAnOutsizedStubAreNamedForWhatTheyAre) {
    std::string dir = scratchDirectory();
    std::string program = programOf("p\tT\rx\r ");
    std::string why;
    std::optional<size_t> at = findRecord(program, why);
    ASSERT_TRUE(at) << why;
    std::string huge = programWith(largeStub(program.size(), uint64_t(1) << 63, kDefaultColours));
    struct Case {
        const char* what;
        std::string program;
        std::string fault;
    } cases[] = {
        {"cut just after its marker", program.substr(0, *at + 8),
         "error: this program is cut short: its record starts 8 bytes before its end, and a record is 10011 bytes"},
        {"a large record of 2^63 bytes", huge,
         "its large record (9223372036854775808 bytes at " + std::to_string(program.size()) + ") lies beyond its end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir + "/program", c.program);
        for (const char* command : {"info ", "source "}) {
            CommandRun r = runRavelin(command + dir + "/program");
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(r.err.find(c.fault), std::string::npos) << r.err;
        }
    }
    // A damaged large record's index shift, past any number of lines, is
    // given as it stands.
    std::string large = largeRecordOf(manyLines(7000), kDefaultColours);
    large[16] = char(70);
    writeFile(dir + "/program", programWithLarge(large));
    CommandRun info = runRavelin("info " + dir + "/program");
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_NE(info.out.find("record: large, 7000 lines, its index every 2^70 lines\n"), std::string::npos) << info.out;
}
