// The keys a document with links adds arrive as the same BIOS key words from
// every front end: the terminal's key decoder, the Windows console's key
// records and the page's key numbers.
#include <gtest/gtest.h>

#include "platform/pc.h"
#include "platform/terminal/key_decoder.h"
#include "platform/web/page_keys.h"
#include "platform/windows/console_keys.h"

namespace {

struct FromEveryFrontEnd {
    const char* key;
    uint16_t word;
    std::string terminal; // what a terminal sends
    uint16_t virtualKey;  // the Windows console's key record
    uint16_t character;
    uint16_t scanCode;
    uint32_t controlState;
    uint32_t page; // the page's number (platform/web/page_keys.h)
};

uint32_t pageSequence(uint32_t mods, char final) { return 2u << 28 | mods << 24 | '[' << 16 | 1 << 8 | uint8_t(final); }

std::vector<uint16_t> decoded(const std::string& bytes) {
    KeyDecoder d;
    d.feed(bytes);
    std::vector<uint16_t> words;
    TermEvent e;
    while (d.next(e, true))
        if (e.kind == TermEvent::Kind::Key) words.push_back(e.word);
    return words;
}

} // namespace

TEST(HypertextKeys, EveryFrontEndGivesTheSameWords) {
    const FromEveryFrontEnd keys[] = {
        {"Tab", 0x0F09, "\t", 0x09, '\t', 0x0F, 0, 1u << 28 | 9},
        {"Shift-Tab", 0x0F00, "\x1b[Z", 0x09, '\t', 0x0F, kConsoleShift, 2u << 28 | '[' << 16 | 1 << 8 | 'Z'},
        {"Enter", 0x1C0D, "\r", 0x0D, '\r', 0x1C, 0, 1u << 28 | 13},
        {"Backspace", 0x0E08, "\x7f", 0x08, 8, 0x0E, 0, 1u << 28 | 8},
        {"Alt-Left", 0x9B00, "\x1b[1;3D", 0x25, 0, 0x4B, kConsoleLeftAlt, pageSequence(2, 'D')},
        {"Alt-Right", 0x9D00, "\x1b[1;3C", 0x27, 0, 0x4D, kConsoleLeftAlt, pageSequence(2, 'C')},
        {"G", 0x2247, "G", 'G', 'G', 0x22, kConsoleShift, 1u << 28 | 'G'},
    };
    for (const FromEveryFrontEnd& k : keys) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(decoded(k.terminal), std::vector<uint16_t>{k.word});
        ConsoleKey c = consoleKey(k.virtualKey, k.character, k.scanCode, k.controlState);
        EXPECT_EQ(c.kind, ConsoleKey::Key);
        EXPECT_EQ(c.word, k.word);
        EXPECT_EQ(pageKey(k.page), k.word);
    }
    // A terminal's Backspace may be BS.
    EXPECT_EQ(decoded("\b"), std::vector<uint16_t>{0x0E08});
}
