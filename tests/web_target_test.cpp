// The web target: the record block of a page (written and read back),
// `ravelin build --target web` over a template page and `ravelin info` of
// the page, the refusals of the target lookup, and the page's keys as key
// words. The pages themselves run in a browser in tests/web/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "platform/web/page_keys.h"
#include "document/record_block.h"
#include "ravelin/carried_source.h"
#include "ravelin/page_screen.h"
#include "ravelin/page_text.h"
#include "ravelin/record.h"
#include "ravelin/deflate.h"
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

// The digest is zip's CRC-32 of the record's 10011 bytes (the figure here
// is Python's zlib.crc32 of the record of "\r " in the default colours).
TEST(RecordBlock, StartsWithTheRecordsDigest) {
    std::string block = encodeRecordBlock(recordOf("\r "));
    EXPECT_EQ(block.substr(0, 15), "crc32:8cb8a383 ") << block;
}

// Blocks that are not whole, each made from a good one, and the fault the
// page and ravelin both find; then what still reads: blanks and line ends
// anywhere in the base64, as an editor may wrap it.
TEST(RecordBlock, ADamagedBlockIsNeverRead) {
    const DocumentImage r = recordOf("Title\rA line of the document, long enough to be cut in half.\r ");
    const std::string good = encodeRecordBlock(r);
    const std::string digest = good.substr(0, 15), base64 = good.substr(15);
    std::string changed = good;
    changed[40] = changed[40] == 'A' ? 'B' : 'A';
    std::string otherDigest = good;
    otherDigest[6] = otherDigest[6] == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::string block;
        RecordBlockFault fault;
    } cases[] = {
        {"empty", "", RecordBlockFault::Empty},
        {"only blanks and line ends", " \n\t\r\n ", RecordBlockFault::Empty},
        {"base64 without a digest", base64, RecordBlockFault::NoDigest},
        {"a digest of 7 digits", "crc32:8cb8a38 " + base64, RecordBlockFault::NoDigest},
        {"a digest in capitals", "crc32:8CB8A383 " + base64, RecordBlockFault::NoDigest},
        {"no blank after the digest", good.substr(0, 14) + base64, RecordBlockFault::NoDigest},
        {"a character base64 has not", digest + base64.substr(0, 20) + "%" + base64.substr(20),
         RecordBlockFault::NotBase64},
        {"text after the padding", good + "=AAAA", RecordBlockFault::NotBase64},
        {"a non-ASCII byte", digest + "\xC3\xA9" + base64, RecordBlockFault::NotBase64},
        {"longer than a record", digest + std::string(13352, 'A'), RecordBlockFault::WrongLength},
        {"shorter than the colours", digest + "QUI=", RecordBlockFault::WrongLength},
        {"cut in half", good.substr(0, 15 + base64.size() / 2), RecordBlockFault::WrongDigest},
        {"its last character gone", good.substr(0, good.size() - 1), RecordBlockFault::WrongDigest},
        {"one character changed", changed, RecordBlockFault::WrongDigest},
        {"another digest", otherDigest, RecordBlockFault::WrongDigest},
        {"another record's digest", encodeRecordBlock(recordOf("\r ")).substr(0, 15) + base64,
         RecordBlockFault::WrongDigest},
    };
    for (const Case& c : cases) {
        DocumentImage read;
        EXPECT_EQ(readRecordBlock(c.block.data(), c.block.size(), read), c.fault) << c.what;
        std::string why;
        EXPECT_FALSE(decodeRecordBlock(c.block, why)) << c.what;
        EXPECT_NE(why.find("the document's record is damaged"), std::string::npos) << c.what << ": " << why;
    }

    std::string wrapped = "\n  " + digest;
    for (size_t at = 0; at < base64.size(); at += 60) wrapped += base64.substr(at, 60) + "\r\n";
    for (const std::string& block : {wrapped, good + "\n"}) {
        DocumentImage read;
        ASSERT_EQ(readRecordBlock(block.data(), block.size(), read), RecordBlockFault::None);
        EXPECT_TRUE(sameRecord(read, r));
    }
}

// A large record's block, as the page reads it: decoded over its own
// characters, whole only as its digest says.
TEST(RecordBlock, ALargeRecordIsReadInPlaceAndCheckedWhole) {
    std::string text = "p\tLong\r";
    for (int i = 1; i <= 20000; i++) text += "Line " + std::to_string(i) + "\r";
    text += " ";
    const std::string record = largeRecordOf(text, kDefaultColours);
    const std::string good = encodeLargeRecordBlock(record);
    std::string wrapped = good.substr(0, 15);
    for (size_t at = 15; at < good.size(); at += 76) wrapped += good.substr(at, 76) + "\n";
    std::string changed = good;
    changed[good.size() / 2] = changed[good.size() / 2] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string block;
        RecordBlockFault fault;
    } cases[] = {
        {"as written", good, RecordBlockFault::None},
        {"wrapped in lines", wrapped, RecordBlockFault::None},
        {"cut short", good.substr(0, good.size() - 8), RecordBlockFault::WrongDigest},
        {"one character changed", changed, RecordBlockFault::WrongDigest},
        {"a character base64 has not", good.substr(0, 100) + "%" + good.substr(100), RecordBlockFault::NotBase64},
        {"no digest", good.substr(15), RecordBlockFault::NoDigest},
    };
    for (const Case& c : cases) {
        std::string block = c.block;
        size_t size = 0;
        EXPECT_EQ(readLargeRecordBlock(block.data(), block.size(), size), c.fault) << c.what;
        if (c.fault == RecordBlockFault::None) {
            EXPECT_TRUE(block.substr(0, size) == record) << c.what;
        }
    }
}

TEST(RecordBlock, FindsThePagesOneBlock) {
    std::string why;
    EXPECT_FALSE(findRecordBlock("<html></html>", why));
    std::string block = std::string(kRecordBlockStart) + "</script>";
    EXPECT_FALSE(findRecordBlock(block + block, why));
    EXPECT_NE(why.find("more than one"), std::string::npos);
}

TEST(WebTarget, BuildWritesThePageInfoReadsItBack) {
    std::string dir = scratchDirectory();
    writeFile(dir + "/viewer-web.html", kTemplatePage);
    writeFile(dir + "/doc.txt", "p\tA title\nSome {b}text{/b}.\n");
    setenv("RAVELIN_TEMPLATE_DIR", dir.c_str(), 1);
    CommandRun built = runRavelin("build --target web --colours 0x1F,0x17,0x70 " + dir + "/doc.txt -o " + dir +
                                  "/doc.html");
    unsetenv("RAVELIN_TEMPLATE_DIR");
    ASSERT_EQ(built.exitCode, 0) << built.err;

    // The template with only its record block and its title filled in (a
    // 'p' document gives the page no text), and the source carried, since
    // --colours makes the record's readable form another; a page, not a program.
    std::string page = withoutCarriedSource(readFile(dir + "/doc.html"));
    std::string why;
    std::optional<std::pair<size_t, size_t>> block = findRecordBlock(page, why);
    ASSERT_TRUE(block) << why;
    std::string expected = kTemplatePage;
    const size_t title = expected.find("<title>Document</title>");
    if (title != std::string::npos) expected.replace(title, 23, "<title>A title</title>");
    EXPECT_EQ(page.substr(0, block->first) + page.substr(block->second), expected);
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

    // A damaged block is named, not read as garbage: here cut in half.
    std::string cut = page.substr(0, block->first + (block->second - block->first) / 2) + page.substr(block->second);
    writeFile(dir + "/bad.html", cut);
    CommandRun bad = runRavelin("info " + dir + "/bad.html");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("bad.html:1:1: error: this page holds a record block that is cut or changed"), std::string::npos)
        << bad.err;
    EXPECT_NE(bad.err.find("the document's record is damaged"), std::string::npos) << bad.err;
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
                             "tactics", "agencies", "sample", "tour"}) {
        SCOPED_TRACE(name);
        CommandRun page = runRavelin(std::string("info ") + WEB_DIR + "/" + name + ".html");
        CommandRun program = runRavelin(std::string("info ") + PROGRAM_DIR + "/" + name);
        EXPECT_EQ(page.exitCode, 0) << page.err;
        std::string a = figuresOf(page), b = figuresOf(program);
        EXPECT_EQ(a.substr(a.find('\n')), b.substr(b.find('\n')));
        // The page's size budget, beside the copy of its text it carries for
        // the browser's find and screen readers.
        const std::string whole = readFile(std::string(WEB_DIR) + "/" + name + ".html");
        const std::string textStart = "<pre id=\"ravelin-text\" class=\"unseen\">";
        const size_t from = whole.find(textStart), to = whole.find("</pre>", from);
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        EXPECT_LE(whole.size() - (to - from - textStart.size()), 200u * 1024);
        // ASCII throughout, which the browser reads faster.
        auto wide = std::find_if(whole.begin(), whole.end(), [](char c) { return uint8_t(c) >= 0x80; });
        EXPECT_TRUE(wide == whole.end()) << "a byte beyond ASCII at " << (wide - whole.begin());
    }
}
#endif

TEST(PageText, TheDocumentAsTheReaderReadsIt) {
    struct Case {
        const char* what;
        std::string record, text;
    } cases[] = {
        {"styles dropped, link digits hidden, a Tab as 8 blanks, LF line ends, the record's blank left out",
         "f\tTitle\r\x06" "Bold\x05 \x03under\x04 \x10it\x11\r\tSee\x0F" "18  part 2\ra\tb\r ",
         "        Title\nBold under it\n        See  part 2\na        b\n"},
        {"glyphs as their Unicode characters", "f\x01\r\x82t\xE9 \x18\xCD\r ", "\u263A\n\u00E9t\u0398 \u2191\u2550\n"},
        {"a blank inside the text is the text's", "f T\r \r ", " T\n \n"},
        {"printer only: no text in the page", "p\tTitle\rBody\r ", ""},
        {"no printing", "#\tTitle\rBody\r ", ""},
        {"no header line", "Body\r ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pageText(c.record), c.text) << c.what;
}

TEST(PageText, TheTitleIsTheHeaderLineOnOneLine) {
    using namespace std::string_literals;
    EXPECT_EQ(pageTitle("p\t\t  Banks \t of\xFFthe\x00" "East  \t\rBody\r "s), "Banks of the East");
    EXPECT_EQ(pageTitle("#Caf\x82 \x01\r "), "Caf\u00E9 \u263A");
    EXPECT_EQ(pageTitle("Body line\r "), "");
    EXPECT_EQ(pageTitle("f\t \r "), "");
}

TEST(WebTarget, ThePageCarriesTheTitleAndTheTextWhereTheHeaderAllowsAFile) {
    std::string dir = scratchDirectory();
    // The template page this build made, which ravelin takes as its own;
    // else a small one of the same form.
#ifdef WEB_DIR
    writeFile(dir + "/viewer-web.html", readFile(std::string(PROGRAM_DIR) + "/../lib/ravelin/viewer-web.html"));
#else
    writeFile(dir + "/viewer-web.html",
              "<!DOCTYPE html><html><head><title>Document</title></head><body><pre id=\"ravelin-text\" class=\"unseen\"></pre>"
              "<script type=\"application/x-ravelin-record\" id=\"ravelin-record\"></script></body></html>");
#endif
    writeFile(dir + "/file.txt", "f\tFees & <Rates> \u2248 \u00A3\n{b}a < b{/b} & c \u2500\u2500 caf\u00E9\n");
    writeFile(dir + "/print.txt", "p\tPrinted only\nSecret </pre> text\n");
    writeFile(dir + "/plain.txt", "No header here\n");
    setenv("RAVELIN_TEMPLATE_DIR", dir.c_str(), 1);
    for (const char* name : {"file", "print", "plain"}) {
        std::string raw = std::string(name) == "plain" ? "--cp437 " : "";
        CommandRun built = runRavelin("build --target web " + raw + dir + "/" + name + ".txt -o " + dir + "/" + name +
                                      ".page.html");
        ASSERT_EQ(built.exitCode, 0) << name << ": " << built.err;
    }
    unsetenv("RAVELIN_TEMPLATE_DIR");

    std::string file = readFile(dir + "/file.page.html");
    // Characters beyond ASCII as numeric references: the page stays ASCII.
    EXPECT_NE(file.find("<title>Fees &amp; &lt;Rates&gt; &#x2248; &#xA3;</title>"), std::string::npos) << file;
    EXPECT_NE(file.find("class=\"unseen\">        Fees &amp; &lt;Rates&gt; &#x2248; &#xA3;\n"
                        "a &lt; b &amp; c &#x2500;&#x2500; caf&#xE9;\n</pre>"),
              std::string::npos)
        << file;
    // The record block is still the one place the page reads its document from.
    std::string why;
    EXPECT_TRUE(findRecordBlock(file, why)) << why;

    std::string print = readFile(dir + "/print.page.html");
    EXPECT_NE(print.find("<title>Printed only</title>"), std::string::npos);
    EXPECT_NE(print.find("class=\"unseen\"></pre>"), std::string::npos);
    EXPECT_EQ(print.find("Secret"), std::string::npos);
    // Without a header line the page is named after its file.
    EXPECT_NE(readFile(dir + "/plain.page.html").find("<title>plain.page</title>"), std::string::npos);
#ifdef WEB_DIR
    // The first screen, drawn by the document's own program, rides deflated
    // as seven-bit text as the template's own data does: the words of a
    // document without a file are in its page only there.
    size_t at = print.find(kPageScreenStart), end = print.find(kPageScreenEnd, at);
    ASSERT_NE(at, std::string::npos);
    at += std::strlen(kPageScreenStart);
    std::optional<std::string> packed = sevenBitBytes(print.substr(at, end - at));
    ASSERT_TRUE(packed);
    std::optional<std::string> cells = inflated(*packed);
    ASSERT_TRUE(cells);
    ASSERT_GT(cells->size(), 1u + 2 * 25 * 80);
    EXPECT_NE(cells->substr(1, 80).find("Printed only"), std::string::npos) << cells->substr(1, 80);
    EXPECT_NE(cells->substr(1, 25 * 80).find("Secret </pre> text "), std::string::npos);
#endif
}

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
        {character(0, 0xD800), 0},            {character(0, 0xDFFF), 0}, // a lone surrogate: no character
        {character(0, 0x110000), 0},          // beyond Unicode
        {sequence(0, '[', 1, 'A'), 0x4800},   {sequence(0, '[', 6, '~'), 0x5100},
        {sequence(4, '[', 6, '~'), 0x7600},   {sequence(0, 'O', 1, 'P'), 0x3B00},
        {sequence(0, '[', 99, '~'), 0},       {3u << 28, 0},                  // Break is no key word
    };
    for (const Case& c : cases) EXPECT_EQ(pageKey(c.input), c.word) << std::hex << c.input;
}
