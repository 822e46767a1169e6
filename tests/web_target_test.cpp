// The web target: the record block of a page (written and read back),
// `ravelin build --target web` over a template page and `ravelin info` of
// the page, the refusals of the target lookup, and the page's keys as key
// words. The pages themselves run in a browser in tests/web/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "platform/web/page_keys.h"
#include "ravelin/record.h"
#include "ravelin/record_block.h"
#include "tests/ravelin_test_support.h"

namespace {

bool sameRecord(const DocumentImage& a, const DocumentImage& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

DocumentImage recordOf(const std::string& text) {
    return fillRecord(text, kDefaultColours);
}

// `ravelin info` without its first line (which names the file).
std::string figuresOf(const CommandRun& r) { return r.out.substr(r.out.find('\n') + 1); }

const char kTemplatePage[] = "<!DOCTYPE html><html><body><script type=\"application/x-ravelin-record\" id=\"ravelin-record\">"
                             "</script><script>run()</script></body></html>";

} // namespace

TEST(RecordBlock, GivesBackEveryRecordItHolds) {
    std::string full(9998, 'x');
    full += "\r ";
    std::string blanks = "Line\r   \r "; // blanks inside the text, and a record that ends in them
    for (const std::string& text : {std::string("\r "), std::string("Title\rA line\r "), blanks, full}) {
        DocumentImage r = recordOf(text);
        r.styleColour = ' '; // a colour byte that looks like a blank is kept too
        std::string why;
        std::optional<DocumentImage> back = decodeRecordBlock(encodeRecordBlock(r), why);
        ASSERT_TRUE(back) << why;
        EXPECT_TRUE(sameRecord(*back, r)) << text.size();
    }
    // The blanks after a short text are left out of the block.
    EXPECT_LT(encodeRecordBlock(recordOf("Title\r ")).size(), 40u);
}

TEST(RecordBlock, RefusesWhatIsNoRecord) {
    std::string why;
    EXPECT_FALSE(decodeRecordBlock("not base64!", why));
    EXPECT_NE(why.find("not base64"), std::string::npos);
    EXPECT_FALSE(decodeRecordBlock(std::string(13400, 'A'), why)); // more bytes than a record
    EXPECT_FALSE(findRecordBlock("<html></html>", why));
    std::string block = std::string(kRecordBlockStart) + "</script>";
    EXPECT_FALSE(findRecordBlock(block + block, why));
    EXPECT_NE(why.find("more than one"), std::string::npos);
}

TEST(WebTarget, BuildWritesThePageInfoReadsItBack) {
    std::string dir = scratchDirectory();
    // The template page this build made, when it made one (ravelin then
    // takes no other), else a small one of the same form.
#ifdef WEB_DIR
    const std::string templatePage = readFile(std::string(PROGRAM_DIR) + "/../lib/ravelin/viewer-web.html");
#else
    const std::string templatePage = kTemplatePage;
#endif
    writeFile(dir + "/viewer-web.html", templatePage);
    writeFile(dir + "/doc.txt", "p\tA title\nSome {b}text{/b}.\n");
    setenv("RAVELIN_TEMPLATE_DIR", dir.c_str(), 1);
    CommandRun built = runRavelin("build --target web --colours 0x1F,0x17,0x70 " + dir + "/doc.txt -o " + dir +
                                  "/doc.html");
    unsetenv("RAVELIN_TEMPLATE_DIR");
    ASSERT_EQ(built.exitCode, 0) << built.err;

    // The template with only its record block filled in; a page, not a program.
    std::string page = readFile(dir + "/doc.html");
    std::string why;
    std::optional<std::pair<size_t, size_t>> block = findRecordBlock(page, why);
    ASSERT_TRUE(block) << why;
    EXPECT_EQ(page.substr(0, block->first) + page.substr(block->second), templatePage);
    struct stat st;
    ASSERT_EQ(stat((dir + "/doc.html").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0u);

    // The same record as the program of the same document and colours.
    CommandRun program = runRavelin("build --colours 0x1F,0x17,0x70 " + dir + "/doc.txt -o " + dir + "/doc");
    ASSERT_EQ(program.exitCode, 0) << program.err;
    CommandRun info = runRavelin("info " + dir + "/doc.html");
    CommandRun native = runRavelin("info " + dir + "/doc");
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("kind: page\n"), std::string::npos) << info.out;
    std::string pageFigures = figuresOf(info), programFigures = figuresOf(native);
    EXPECT_EQ(pageFigures.substr(pageFigures.find('\n')), programFigures.substr(programFigures.find('\n')));

    // A damaged block is named, not read as garbage.
    writeFile(dir + "/bad.html", std::string(kRecordBlockStart) + "%%%</script>");
    CommandRun bad = runRavelin("info " + dir + "/bad.html");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("not base64"), std::string::npos) << bad.err;
}

TEST(WebTarget, AMissingTemplateIsNamedAndAnUnknownTargetIsAUsageError) {
    std::string dir = scratchDirectory();
    writeFile(dir + "/doc.txt", "p\tA title\nText.\n");
    setenv("RAVELIN_TEMPLATE_DIR", (dir + "/none").c_str(), 1);
    CommandRun missing = runRavelin("build --target web " + dir + "/doc.txt -o " + dir + "/doc.html");
    unsetenv("RAVELIN_TEMPLATE_DIR");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find(dir + "/none/viewer-web.html"), std::string::npos) << missing.err;
    EXPECT_FALSE(fileExists(dir + "/doc.html"));

    CommandRun unknown = runRavelin("build --target webpage " + dir + "/doc.txt -o " + dir + "/doc.html");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("unknown target webpage"), std::string::npos) << unknown.err;
}

#ifdef WEB_DIR
TEST(WebTarget, EachBuiltPageCarriesTheRecordOfItsDocument) {
    for (const char* name : {"banklist", "instruct", "instant", "philosophy", "reportreq", "helpkeys", "intro",
                             "tactics", "agencies", "sample"}) {
        SCOPED_TRACE(name);
        CommandRun page = runRavelin(std::string("info ") + WEB_DIR + "/" + name + ".html");
        CommandRun program = runRavelin(std::string("info ") + PROGRAM_DIR + "/" + name);
        EXPECT_EQ(page.exitCode, 0) << page.err;
        std::string a = figuresOf(page), b = figuresOf(program);
        EXPECT_EQ(a.substr(a.find('\n')), b.substr(b.find('\n')));
        struct stat st;
        ASSERT_EQ(stat((std::string(WEB_DIR) + "/" + name + ".html").c_str(), &st), 0);
        EXPECT_LE(st.st_size, 200 * 1024); // the page's size budget
    }
}
#endif

TEST(PageKeys, KeyPressesBecomeTheKeyWordsOfAPcKeyboard) {
    auto character = [](uint32_t mods, uint32_t codePoint) { return (1u << 28) | (mods << 24) | codePoint; };
    auto sequence = [](uint32_t mods, char intro, int number, char final) {
        return (2u << 28) | (mods << 24) | (uint32_t(uint8_t(intro)) << 16) | (uint32_t(number) << 8) |
               uint8_t(final);
    };
    struct Case {
        uint32_t input;
        uint16_t word;
    } cases[] = {
        {character(0, 'f'), 0x2166},          {character(1, 'F'), 0x2146},
        {character(0, '1'), 0x0231},          {character(2, '1'), 0x7800},   // Alt-1
        {character(2, '0'), 0x8100},          {character(4, 'c'), 0x2E03},   // Ctrl-C as typed
        {character(0, 27), 0x011B},           {character(0, 13), 0x1C0D},
        {character(0, 8), 0x0E08},            {character(0, 0xE9), 0x0082}, // é: PC code 0x82, as the terminal types it
        {character(0, 0x1F600), 0},           // no PC glyph: no key
        {sequence(0, '[', 1, 'A'), 0x4800},   {sequence(0, '[', 6, '~'), 0x5100},
        {sequence(4, '[', 6, '~'), 0x7600},   {sequence(0, 'O', 1, 'P'), 0x3B00},
        {sequence(0, '[', 99, '~'), 0},       {3u << 28, 0},                  // Break is no key word
    };
    for (const Case& c : cases) EXPECT_EQ(pageKey(c.input), c.word) << std::hex << c.input;
}
