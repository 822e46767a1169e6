// ravelin's deflate and inflate (what a page carries compressed), and the
// record block a page carries deflated.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/record_block.h"
#include "ravelin/deflate.h"
#include "ravelin/record.h"
#include "ravelin/record_block.h"

namespace {

// Sends byte strings through deflated and inflated and back, gives inflated a stream from zlib and
// a set of damaged ones, then does the same one layer up, with a record packed into a text block.
// Refusal is part of what is tested: inflated returns an empty optional, and the block readers
// give a false result with the reason in a string. The test data is built in code; the helper here
// is a xorshift generator with a fixed seed, so its bytes hardly compress, are the same on each
// run, and a shorter call gives the start of a longer one.
std::string noise(size_t n) {
    std::string out;
    // The seed must not be zero: shifts and xors would keep it zero for ever.
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < n; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out += char(x & 0xFF);
    }
    return out;
}

TEST(Deflate, GivesBackWhatItWasGiven) {
    std::string longRun(1000, 'a');
    std::string text;
    // The literal is split after \xd1 because the 'a' that follows is a hex digit and would be
    // read as part of the escape.
    for (int i = 0; i < 400; i++) text += "Line " + std::to_string(i) + ": Herr M\xfcller und Frau \xd1" "and\xfa\r\n";
    // Matches as far back as the window reaches: the same 300 bytes again after 32 KiB.
    const std::string head = noise(300), middle = noise(40000).substr(300, 32468);
    // The second head starts 300 + 32468 = 32768 bytes after the first, the longest distance
    // deflate can express. The middle skips the generator's first 300 bytes, so it does not simply
    // begin with head again. unlike has the same length and bytes, but its reversed tail offers no
    // such match.
    std::string far = head + middle + head, unlike = head + middle + std::string(head.rbegin(), head.rend());
    // The noise is longer than 65535 bytes, the most that one stored block can hold.
    const struct {
        const char* what;
        std::string data;
    } cases[] = {{"nothing", ""},         {"one byte", "x"},      {"a run of 1000", longRun},
                 {"text", text},          {"noise", noise(70000)}, {"a match 32 KiB back", far},
                 {"every byte", [] { std::string s; for (int i = 0; i < 256; i++) s += char(i); return s; }()}};
    for (const auto& c : cases) {
        std::string packed = deflated(c.data);
        std::optional<std::string> back = inflated(packed);
        // Stops the test here, since the next line reads the optional's value.
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(*back, c.data) << c.what;
    }
    // Giving the data back would also succeed with no compression at all, so the sizes are bounded
    // too.
    EXPECT_LT(deflated(text).size(), text.size() / 4);
    EXPECT_LT(deflated(longRun).size(), 30u);
    // The repeated 300 bytes should cost only a few bytes as matches, so at least 250 must be
    // saved against the reversed tail.
    EXPECT_LT(deflated(far).size() + 250, deflated(unlike).size());
}

// This stream was not made by deflated, so a mistake that both directions share, and that a round
// trip would hide, shows up here.
TEST(Inflate, ReadsAStreamOfDynamicCodesAsZlibWritesIt) {
    // zlib.compress(text, 9) of the text below: one block of dynamic codes.
    const unsigned char stream[] = {0x78, 0xda, 0x95, 0xd3, 0x59, 0x0e, 0x82, 0x30, 0x14, 0x85, 0xe1, 0x77, 0x57, 0xd1, 0x05, 0x18, 0x53, 0xee, 0x6d, 0x0b, 0xb8, 0x06, 0x36, 0xe1, 0x80, 0x01, 0x27, 0x14, 0xc1, 0x69, 0xf5, 0xc6, 0xa4, 0x97, 0x37, 0xda, 0xd3, 0xe7, 0x7e, 0x27, 0xa1, 0xc0, 0x5f, 0xb5, 0xd7, 0x5a, 0xe9, 0xb5, 0x1a, 0x9a, 0x5a, 0xdd, 0xc7, 0x76, 0x77, 0x52, 0xdb, 0xbe, 0x7b, 0x5d, 0xd5, 0xa1, 0x7b, 0x2f, 0xd5, 0x6a, 0x51, 0xfd, 0x8f, 0xb3, 0x99, 0xe3, 0xa3, 0x3f, 0xa7, 0xb9, 0xf3, 0xd1, 0x03, 0x9e, 0x05, 0x17, 0x2f, 0xcc, 0xbc, 0xb8, 0x79, 0x62, 0x03, 0xe4, 0xe1, 0x8d, 0x0b, 0x19, 0xb9, 0x4e, 0x1e, 0x44, 0x9d, 0x57, 0x45, 0x58, 0x3d, 0x3d, 0x2b, 0x23, 0xac, 0x96, 0x77, 0xa8, 0x63, 0xb0, 0x17, 0x99, 0x45, 0xe5, 0xf4, 0x61, 0x28, 0x4e, 0x07, 0xb1, 0x0c, 0xd8, 0x46, 0xb0, 0x41, 0xf0, 0x74, 0x37, 0x0b, 0xe9, 0xe9, 0xa9, 0x1d, 0xc6, 0xcf, 0xe2, 0x73, 0xd0, 0x6f, 0x64, 0x50, 0xa0, 0x83, 0xaf, 0x2c, 0x4a, 0x78, 0xf1, 0x91, 0x9f, 0x5e, 0xe3, 0x13, 0xb9, 0x39, 0x65, 0x09, 0x9b, 0xbd, 0x8c, 0x28, 0x65, 0x24, 0xbf, 0x2f, 0x71, 0xb8, 0x69, 0x32, 0xb1, 0xa8, 0x6d, 0xac, 0x6a, 0x72, 0xd1, 0xac, 0x29, 0x8f, 0x77, 0x4d, 0x05, 0x10, 0x36, 0x95, 0x48, 0xd9, 0xac, 0xa1, 0xb4, 0x39, 0xc3, 0xda, 0x66, 0x02, 0xe3, 0x66, 0x46, 0xe3, 0x66, 0x03, 0xc7, 0xcd, 0x16, 0x8f, 0x9b, 0x5d, 0x42, 0xdc, 0x9c, 0xa7, 0xc4, 0xcd, 0x45, 0x52, 0xdc, 0x5c, 0xc2, 0x71, 0xff, 0x00, 0x3c, 0x5b, 0x29, 0x56};
    std::string want;
    for (int i = 0; i < 40; i++)
        want += "Line " + std::to_string(i) + ": the quick brown fox, " + std::string("jumps over the lazy dog").substr(0, size_t(i % 23)) + ".\n";
    // The length is passed because the stream contains a zero byte, where a C string would end.
    std::optional<std::string> got = inflated(std::string(reinterpret_cast<const char*>(stream), sizeof stream));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, want);
}

TEST(Inflate, RefusesAStreamThatIsNotWhole) {
    const std::string good = deflated("Herr M\xfcller und Frau \xd1" "and\xfa, Herr M\xfcller und Frau \xd1" "and\xfa");
    std::string changed = good;
    // Index 6 lies behind the two header bytes, in the compressed data.
    changed[6] = char(changed[6] ^ 0x10);
    std::string wrongCheck = good;
    // The last four bytes are the checksum of the unpacked data, so here the data still unpacks
    // and only the comparison can refuse it.
    wrongCheck.back() = char(wrongCheck.back() ^ 1);
    // In the reserved type's row, 0x07 sets the final-block bit and both type bits, which is type
    // 3. Rows with zero bytes give their length explicitly.
    const struct {
        const char* what;
        std::string stream;
    } cases[] = {{"empty", ""},
                 {"cut short", good.substr(0, good.size() / 2)},
                 {"without its check", good.substr(0, good.size() - 4)},
                 {"a byte changed", changed},
                 {"another check", wrongCheck},
                 {"a byte after its check", good + "A"},
                 {"not zlib's header", std::string("\x1f\x8b") + good.substr(2)},
                 {"a block of the reserved type", std::string("\x78\x01\x07\x00\x00\x00\x01", 7)},
                 {"a distance before the start", std::string("\x78\x01\x63\x00\x02\x00\x00\x00\x00", 9)}};
    for (const auto& c : cases) EXPECT_FALSE(inflated(c.stream)) << c.what;
}

TEST(DeflatedRecordBlock, ReadsBackAsTheRecordAndKnowsADamagedOne) {
    std::string text;
    for (int i = 0; i < 200; i++) text += "Line " + std::to_string(i) + " of the document\r";
    const uint8_t colours[3] = {0x1F, 0x70, 0x4F};
    const DocumentImage record = fillRecord(text, colours);
    const std::string block = encodeDeflatedRecordBlock(record);
    const std::string plain = encodeRecordBlock(record);
    EXPECT_EQ(block.compare(0, 15, plain, 0, 15), 0) << "the same digest";
    // Character 15, right after the digest, names the form of the rest: '~' for seven-bit text,
    // '*' for base64.
    EXPECT_EQ(block[15], '~');
    EXPECT_LT(block.size(), plain.size() / 3);
    // The length 3 makes the zero byte one of the characters searched for.
    EXPECT_EQ(block.find_first_of(std::string("<\r\0", 3)), std::string::npos) << "nothing a parser changes";
    std::string why;
    std::optional<DocumentImage> back = decodeRecordBlock(block, why);
    ASSERT_TRUE(back) << why;
    // Compares the whole image, not just the text, so colours and unused space must come back too.
    EXPECT_EQ(std::memcmp(&*back, &record, sizeof record), 0);
    EXPECT_TRUE(decodeBlockBytes(block, why)) << why;

    // A page written before the seven-bit form: the deflated bytes in base64 after a "*".
    uint8_t raw[sizeof(DocumentImage)];
    // Both arguments are evaluated before the string copies anything, so raw is filled in time;
    // only the returned number of bytes is packed.
    const std::string packed = deflated(std::string(reinterpret_cast<const char*>(raw), recordBlockBytes(record, raw)));
    const std::string earlier =
        block.substr(0, 15) + "*" + base64Of(reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
    back = decodeRecordBlock(earlier, why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(std::memcmp(&*back, &record, sizeof record), 0);

    // The deflated bytes cut, one of their characters changed, or a
    // character no writer of seven-bit text writes (a bare "<", one beyond ASCII).
    std::string changed = block, bracket = block, wide = block;
    // Picks a letter that differs from the one there, so the block is sure to change.
    changed[40] = changed[40] == 'A' ? 'B' : 'A';
    bracket[40] = '<';
    wide[40] = char(0xC3);
    // The 16-character piece keeps the digest and the mark but has nothing after them.
    for (const std::string& damaged : {block.substr(0, block.size() / 2), changed, bracket, wide, block.substr(0, 16),
                                       earlier.substr(0, earlier.size() / 2)}) {
        // Cleared before each call, so a message left by the previous one cannot satisfy the
        // check.
        why.clear();
        EXPECT_FALSE(decodeRecordBlock(damaged, why));
        EXPECT_NE(why.find("the document's record is damaged"), std::string::npos) << why;
        why.clear();
        EXPECT_FALSE(decodeBlockBytes(damaged, why));
        EXPECT_NE(why.find("the document's record is damaged"), std::string::npos) << why;
    }
}

} // namespace
