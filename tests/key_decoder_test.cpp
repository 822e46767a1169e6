// The terminal key decoder: every family's sequences give the PC's key
// words, fed whole or one byte at a time; broken input never leaks keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

struct Decoded {
    std::vector<uint16_t> keys;
    int breaks = 0, suspends = 0, attributes = 0;
    std::vector<std::pair<int, int>> reports;
    std::vector<bool> pasted;
    std::vector<int> keyboardFlags;
};

void drain(KeyDecoder& d, Decoded& out, bool expired) {
    TermEvent e;
    while (d.next(e, expired)) {
        switch (e.kind) {
        case TermEvent::Kind::Key:
            out.keys.push_back(e.word);
            out.pasted.push_back(e.pasted);
            break;
        case TermEvent::Kind::Break: out.breaks++; break;
        case TermEvent::Kind::Suspend: out.suspends++; break;
        case TermEvent::Kind::ModeReport: out.reports.emplace_back(e.mode, e.value); break;
        case TermEvent::Kind::Attributes: out.attributes++; break;
        case TermEvent::Kind::KeyboardFlags: out.keyboardFlags.push_back(e.value); break;
        }
    }
}

// Feeds `bytes` in pieces of `step` bytes (0: all at once), reading events
// after each piece as the host does, then lets the Esc wait expire.
Decoded decode(const std::string& bytes, size_t step = 0, bool utf8 = true, bool wheelControls = false) {
    KeyDecoder d(utf8, wheelControls);
    Decoded out;
    if (step == 0) step = bytes.size() ? bytes.size() : 1;
    for (size_t i = 0; i < bytes.size(); i += step) {
        d.feed(bytes.substr(i, step));
        drain(d, out, false);
    }
    drain(d, out, true);
    EXPECT_FALSE(d.waitingForMore()) << "bytes left after the wait expired";
    return out;
}

struct Case {
    const char* bytes;
    uint16_t word;
};

const Case kCases[] = {
    // arrows: xterm and friends, application mode, modified
    {"\x1b[A", 0x4800}, {"\x1b[B", 0x5000}, {"\x1b[C", 0x4D00}, {"\x1b[D", 0x4B00},
    {"\x1bOA", 0x4800}, {"\x1bOB", 0x5000}, {"\x1bOC", 0x4D00}, {"\x1bOD", 0x4B00},
    {"\x1b[1;5A", 0x8D00}, {"\x1b[1;3B", 0xA000}, {"\x1b[1;2C", 0x4D00},
    {"\x1b[a", 0x4800}, {"\x1bOd", 0x7300}, // rxvt Shift-Up, Ctrl-Left
    // Home and End in all their forms
    {"\x1b[H", 0x4700}, {"\x1b[F", 0x4F00}, {"\x1bOH", 0x4700}, {"\x1bOF", 0x4F00},
    {"\x1b[1~", 0x4700}, {"\x1b[4~", 0x4F00}, {"\x1b[7~", 0x4700}, {"\x1b[8~", 0x4F00},
    {"\x1b[1;5H", 0x7700}, {"\x1b[1;5F", 0x7500},
    // paging, Ctrl-paging (xterm and rxvt), Ins, Del
    {"\x1b[5~", 0x4900}, {"\x1b[6~", 0x5100}, {"\x1b[5;5~", 0x8400}, {"\x1b[6;5~", 0x7600},
    {"\x1b[5^", 0x8400}, {"\x1b[6^", 0x7600}, {"\x1b[2~", 0x5200}, {"\x1b[3~", 0x5300},
    // F1..F10: xterm (SS3 and CSI), VT220/rxvt, Linux console
    {"\x1bOP", 0x3B00}, {"\x1bOQ", 0x3C00}, {"\x1bOR", 0x3D00}, {"\x1bOS", 0x3E00},
    {"\x1b[11~", 0x3B00}, {"\x1b[12~", 0x3C00}, {"\x1b[13~", 0x3D00}, {"\x1b[14~", 0x3E00},
    {"\x1b[15~", 0x3F00}, {"\x1b[17~", 0x4000}, {"\x1b[18~", 0x4100}, {"\x1b[19~", 0x4200},
    {"\x1b[20~", 0x4300}, {"\x1b[21~", 0x4400},
    {"\x1b[[A", 0x3B00}, {"\x1b[[B", 0x3C00}, {"\x1b[[E", 0x3F00},
    // modified function keys map to the PC's Shift/Ctrl/Alt scan codes
    {"\x1b[1;2R", 0x5600},  // Shift-F3, xterm
    {"\x1bO2R", 0x5600},    // Shift-F3, older VTE
    {"\x1b[25~", 0x5600},   // Shift-F3, rxvt
    {"\x1b[21;5~", 0x6700}, // Ctrl-F10
    {"\x1b[21^", 0x6700},   // Ctrl-F10, rxvt
    {"\x1b[1;3P", 0x6800},  // Alt-F1
    {"\x1bO5P", 0x5E00},    // Ctrl-F1, older VTE
    {"\x1b[1;2Q", 0x5500}, {"\x1b[15;2~", 0x5800}, {"\x1b[21;3~", 0x7100},
    // Alt-digits as Esc-prefixed digits and as 8-bit meta bytes
    {"\x1b" "0", 0x8100}, {"\x1b" "1", 0x7800}, {"\x1b" "3", 0x7A00}, {"\x1b" "9", 0x8000},
    {"\xb0", 0x8100}, {"\xb1", 0x7800}, {"\xb9", 0x8000},
    // the same 8-bit meta digits UTF-8 encoded (xterm through GNU screen): all ten
    {"\xc2\xb0", 0x8100}, {"\xc2\xb1", 0x7800}, {"\xc2\xb2", 0x7900}, {"\xc2\xb3", 0x7A00},
    {"\xc2\xb4", 0x7B00}, {"\xc2\xb5", 0x7C00}, {"\xc2\xb6", 0x7D00}, {"\xc2\xb7", 0x7E00},
    {"\xc2\xb8", 0x7F00}, {"\xc2\xb9", 0x8000},
    {"\xc2\xac", 0x00AA}, {"\xc2\xba", 0x00A7}, // their neighbours (¬ º) stay characters
    // the plain keys
    {"\x1b", 0x011B}, {"\r", 0x1C0D}, {"\n", 0x1C0D}, {"\x7f", 0x0E08}, {"\x08", 0x0E08},
    {"\t", 0x0F09}, {"\x1b[Z", 0x0F00}, {"\x1bOM", 0x1C0D},
    {"a", 0x1E61}, {"F", 0x2146}, {"1", 0x0231}, {" ", 0x3920}, {"~", 0x297E},
    // kitty and modifyOtherKeys forms a previous program may have left on
    {"\x1b[27u", 0x011B}, {"\x1b[49;3u", 0x7800}, {"\x1b[27;3;50~", 0x7900},
    // Meta and Alt in the other forms: xterm's Meta parameter, kitty's, rxvt's
    // Ctrl-Shift; an over-long modifier is no modifier
    {"\x1b[1;9A", 0x9800}, {"\x1b[49;9u", 0x7800}, {"\x1b[5@", 0x8400},
    {"\x1b[1;99999999999999A", 0x4800},
    {"\x1b[1;4294967301A", 0x4800}, // 2^32 + 5: wrapped, it would be Ctrl (5)
    // the kitty keyboard protocol's disambiguated forms, as a real kitty sends
    // them: each the key its legacy form is (Tab with Shift or Alt, Alt-Enter,
    // Alt- and Ctrl-Backspace, Ctrl-letter, Ctrl-[ as Esc, the keypad, Num
    // Lock's modifier bit)
    {"\x1b[9;2u", 0x0F00}, {"\x1b[9;3u", 0x0F00}, {"\x1b[9;5u", 0x0F09}, {"\x1b[13;3u", 0x1C00},
    {"\x1b[13;2u", 0x1C0D}, {"\x1b[127;3u", 0x0E00}, {"\x1b[127;5u", 0x0E08}, {"\x1b[97;5u", 0x1E01},
    {"\x1b[91;5u", 0x011B}, {"\x1b[27;5u", 0x011B}, {"\x1b[97;7u", 0x1E00}, {"\x1b[97;4u", 0x1E00},
    {"\x1b[P", 0x3B00}, {"\x1b[57400u", 0x0231}, {"\x1b[57414;129u", 0x1C0D}, {"\x1b[57413u", 0x0D2B},
    {"\x1b[57419u", 0x4800}, {"\x1b[57422;5u", 0x7600}, {"\x1b[57426u", 0x5300},
    // Esc-prefixed Alt with Backspace, Enter and Tab (the Linux console's Shift-Tab)
    {"\x1b\x7f", 0x0E00}, {"\x1b\x08", 0x0E00}, {"\x1b\r", 0x1C00}, {"\x1b\t", 0x0F00},
    // UTF-8 characters as one key: their CP437 code, else the unmapped key
    {"\xc3\xa9", 0x0082}, {"\xc3\x9f", 0x00E1}, {"\xe2\x96\x93", 0x00B2}, {"\xe2\x82\xac", kUnmappedKey},
    {"\xf0\x9f\x98\x80", kUnmappedKey},
    // the edges of the forms that are characters: U+0800, U+D7FF, U+E000, U+10FFFF
    {"\xe0\xa0\x80", kUnmappedKey}, {"\xed\x9f\xbf", kUnmappedKey}, {"\xee\x80\x80", kUnmappedKey},
    {"\xf4\x8f\xbf\xbf", kUnmappedKey},
};

TEST(KeyDecoder, EveryFamilyWholeAndByteByByte) {
    for (const Case& c : kCases) {
        for (size_t step : {size_t(0), size_t(1), size_t(2)}) {
            Decoded d = decode(c.bytes, step);
            ASSERT_EQ(d.keys.size(), 1u) << "bytes " << testing::PrintToString(std::string(c.bytes)) << " step " << step;
            EXPECT_EQ(d.keys[0], c.word) << testing::PrintToString(std::string(c.bytes)) << " step " << step;
        }
    }
}

TEST(KeyDecoder, KeysTypedTogetherComeApart) {
    Decoded d = decode("\x1b[A\x1b[Bq\x1b\x1b[6~\x1bOP\r");
    EXPECT_EQ(d.keys, (std::vector<uint16_t>{0x4800, 0x5000, 0x1071, 0x011B, 0x5100, 0x3B00, 0x1C0D}));
}

TEST(KeyDecoder, ControlKeysAreBreakAndSuspend) {
    Decoded d = decode("a\x03z\x1a");
    EXPECT_EQ(d.breaks, 1);
    EXPECT_EQ(d.suspends, 1);
    EXPECT_EQ(d.keys, (std::vector<uint16_t>{0x1E61, 0x2C7A}));
}

TEST(KeyDecoder, LoneEscWaitsThenIsEsc) {
    KeyDecoder d;
    d.feed("\x1b");
    TermEvent e;
    EXPECT_FALSE(d.next(e));
    EXPECT_TRUE(d.waitingForMore());
    ASSERT_TRUE(d.next(e, true));
    EXPECT_EQ(e.word, 0x011B);
}

TEST(KeyDecoder, BrokenAndUnknownSequencesLeakNoKeys) {
    const char* const noise[] = {
        "\x1b[",            // truncated CSI
        "\x1b[1;5",         // truncated with parameters
        "\x1bO",            // truncated SS3
        "\x1b[99~",         // unknown number
        "\x1b[1;5X",        // unknown final
        "\x1b[?1;2c",       // device attributes answer
        "\x1b[>0;95;0c",    // secondary device attributes
        "\x1b[I\x1b[O",     // focus reports
        "\x1b[[Z",          // unknown Linux form
        "\x1b[123456789012345678901234567890123456789012345678901234567890123456789012345~",
        "\xc3",             // truncated UTF-8
        "\xe2\x96",
        "\xff\xfe\x80",     // bytes that lead nothing
        ("\x1b" "!"),       // Esc and a punctuation key no table has
        "\x1b\xc3\xa9",     // Alt with a letter beyond ASCII: the PC has no such key
        "\x1b\xe2\x82\xac",
        "\x1b[4294967299~",  // 2^32 + 3: wrapped, it would be Del
        "\x1b[4294967323u",  // 2^32 + 27: wrapped, it would be Esc
        "\x1b[49;4u",        // Alt-Shift-1 (Alt-!): no Alt key, as Esc ! is none
        "\x1b[32;5u",        // Ctrl-Space: NUL, no key
        // over-long forms (of '/', '1', U+07FF), surrogates, beyond U+10FFFF: no character
        "\xe0\x80\xaf", "\xf0\x80\x80\xaf", "\xc0\xaf", "\xc0\xb1", "\xc1\xbf", "\xe0\x9f\xbf",
        "\xed\xa0\x80", "\xed\xbf\xbf", "\xf4\x90\x80\x80", "\xf7\xbf\xbf\xbf",
    };
    for (const char* n : noise) {
        for (size_t step : {size_t(0), size_t(1)}) {
            Decoded d = decode(n, step);
            EXPECT_TRUE(d.keys.empty()) << testing::PrintToString(std::string(n)) << " gave " << d.keys.size();
        }
    }
    // A sequence broken by a new one: the new one still decodes.
    EXPECT_EQ(decode("\x1b[1;\x1b[B").keys, (std::vector<uint16_t>{0x5000}));
    // A broken UTF-8 character: the byte that broke it is read on its own.
    EXPECT_EQ(decode("\xc3q").keys, (std::vector<uint16_t>{0x1071}));
}

// No byte of a form that is no character counts on its own: the keys
// around it come through, and nothing else.
TEST(KeyDecoder, OverLongFormsAndSurrogatesTypeNothing) {
    for (size_t step : {size_t(0), size_t(1)})
        EXPECT_EQ(decode("a\xe0\x80\xaf" "b\xc0\xb1\xed\xa0\x80" "c", step).keys,
                  (std::vector<uint16_t>{0x1E61, 0x3062, 0x2E63}));
}

// Kitty's keyboard protocol: its answer is no key, and Ctrl-C and Ctrl-Z
// in its form (Num Lock's bit or not) are Ctrl-Break and the suspend.
TEST(KeyDecoder, KeyboardProtocolAnswerAndItsCtrlCAndCtrlZ) {
    for (size_t step : {size_t(0), size_t(1)}) {
        Decoded d = decode("\x1b[?0u\x1b[?62;c\x1b[99;5u\x1b[122;5u\x1b[99;133u\x1b[?1u", step);
        EXPECT_TRUE(d.keys.empty());
        EXPECT_EQ(d.keyboardFlags, (std::vector<int>{0, 1}));
        EXPECT_EQ(d.attributes, 1);
        EXPECT_EQ(d.breaks, 2);
        EXPECT_EQ(d.suspends, 1);
    }
}

// Ctrl-E and Ctrl-Y are the wheel's Down and Up only where the terminal
// sends them for it (st); elsewhere they stay the keys they were.
TEST(KeyDecoder, CtrlEAndCtrlYAreTheWheelOnlyWhereSaid) {
    EXPECT_EQ(decode("\x05\x19", 0, true, true).keys, (std::vector<uint16_t>{0x5000, 0x4800}));
    EXPECT_EQ(decode("\x05\x19").keys, (std::vector<uint16_t>{0x1205, 0x1519}));
}

TEST(KeyDecoder, RandomBytesAreAllConsumed) {
    uint32_t seed = 12345;
    for (int round = 0; round < 200; round++) {
        std::string bytes;
        for (int i = 0; i < 64; i++) {
            seed = seed * 1103515245 + 12345;
            uint8_t b = uint8_t(seed >> 16);
            if (b % 5 == 0) b = 0x1b; // many escapes
            bytes += char(b);
        }
        decode(bytes, 1 + round % 7); // asserts that nothing is left over
    }
}

TEST(KeyDecoder, ModeReportsAndDeviceAttributesAreAnswersNotKeys) {
    for (size_t step : {size_t(0), size_t(1)}) {
        Decoded d = decode("\x1b[?1036;2$y\x1b[?2026;1$y\x1b[?62;22c\x1b[?6c\x1b[>1;2c", step);
        EXPECT_TRUE(d.keys.empty());
        EXPECT_EQ(d.reports, (std::vector<std::pair<int, int>>{{1036, 2}, {2026, 1}}));
        // A mode too large for the event is no mode, not one 65536 below it.
        EXPECT_EQ(decode("\x1b[?67562;1$y", step).reports, (std::vector<std::pair<int, int>>{{0, 1}}));
        EXPECT_EQ(d.attributes, 2); // the secondary attributes answer is no answer to DA1
    }
}

TEST(KeyDecoder, PasteIsMarkedAndKeepsOnlyText) {
    for (size_t step : {size_t(0), size_t(1)}) {
        Decoded d = decode("x\x1b[200~ab\r\x1b[A\xc3\xa9\xe2\x82\xac\x1b[201~y", step);
        EXPECT_EQ(d.keys, (std::vector<uint16_t>{0x2D78, 0x1E61, 0x3062, 0x1A5B, 0x1E41, 0x0082, 0x1579}));
        EXPECT_EQ(d.pasted, (std::vector<bool>{false, true, true, true, true, true, false}));
    }
}

TEST(KeyDecoder, AnUnfinishedPasteEndsAndKeysAreKeysAgain) {
    // The paste stops in the middle of its closing sequence; once ended,
    // the held bytes are gone and Esc and Ctrl-C are themselves again.
    KeyDecoder d;
    Decoded out;
    d.feed("\x1b[200~ab\x1b[20");
    drain(d, out, false);
    ASSERT_TRUE(d.inPaste());
    d.endPaste();
    EXPECT_FALSE(d.inPaste());
    d.feed("\x03q\x1b");
    drain(d, out, true);
    EXPECT_EQ(out.keys, (std::vector<uint16_t>{0x1E61, 0x3062, 0x1071, 0x011B}));
    EXPECT_EQ(out.pasted, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(out.breaks, 1);
}

// In a paste the same bytes are what was copied: "°" and "²" stay text.
TEST(KeyDecoder, PastedDegreeSignIsText) {
    Decoded d = decode("\x1b[200~\xc2\xb0\xc2\xb2\x1b[201~\xc2\xb2");
    EXPECT_EQ(d.keys, (std::vector<uint16_t>{0x00F8, 0x00FD, 0x7900}));
    EXPECT_EQ(d.pasted, (std::vector<bool>{true, true, false}));
}

TEST(KeyDecoder, EightBitMetaOutsideUtf8) {
    EXPECT_EQ(decode("\xb1\xe6", 0, false).keys, (std::vector<uint16_t>{0x7800, 0x2100}));
    EXPECT_EQ(decode("\x1b\xe9q", 0, false).keys, (std::vector<uint16_t>{0x1071})); // Alt and a high byte
}

} // namespace
