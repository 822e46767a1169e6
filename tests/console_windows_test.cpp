// The Windows console front end's translations, which need no console:
// key records to BIOS key words, and video memory to console cells.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pc.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/console_screen.h"

namespace {

// Checks translations for a Windows console by calling them with literal input: consoleKey turns
// one key record into a kind and a key word, consoleCells turns pairs of character and attribute
// bytes into glyphs and colours, and monoAttr works out one monochrome attribute. Key records and
// attributes run as table rows through a loop, so a new case is a new row. The screen tests start
// from a zeroed video buffer, write a few pairs at its start and look at single cells of the
// result.
constexpr uint32_t kAlt = kConsoleLeftAlt, kCtrl = kConsoleLeftCtrl, kShift = kConsoleShift;

// A word holds the scan code in its high byte and the character in its low byte: scan 0x1E with
// 'a' gives 0x1E61. A modifier can change the high byte, as Shift-F1 turns 0x3B into 0x54, while
// Alt-F keeps 0x21 and loses only its character.
TEST(ConsoleKeys, RecordsAsBiosKeyWords) {
    const struct {
        uint16_t virtualKey, character, scan;
        // Left and right Alt and Ctrl are separate bits. AltGr comes as right Alt with left Ctrl,
        // and its row expects the typed '@' to be kept.
        uint32_t state;
        uint16_t word;
        const char* what;
    } cases[] = {
        {0x26, 0, 0x48, 0, 0x4800, "Up"},
        {0x28, 0, 0x50, 0, 0x5000, "Down"},
        {0x21, 0, 0x49, 0, 0x4900, "PgUp"},
        {0x22, 0, 0x51, 0, 0x5100, "PgDn"},
        {0x21, 0, 0x49, kCtrl, 0x8400, "Ctrl-PgUp"},
        {0x22, 0, 0x51, kConsoleRightCtrl, 0x7600, "right Ctrl-PgDn"},
        {0x24, 0, 0x47, 0, 0x4700, "Home"},
        {0x23, 0, 0x4F, 0, 0x4F00, "End"},
        {0x70, 0, 0x3B, 0, 0x3B00, "F1"},
        {0x70, 0, 0x3B, kShift, 0x5400, "Shift-F1"},
        {'1', '1', 0x02, kAlt, 0x7800, "Alt-1"},
        {'9', '9', 0x0A, kConsoleRightAlt, 0x8000, "right Alt-9"},
        {'0', '0', 0x0B, kAlt, 0x8100, "Alt-0"},
        {'F', 'f', 0x21, kAlt, 0x2100, "Alt-F"},
        {0x1B, 0, 0x01, 0, 0x011B, "Esc with no character"},
        {0x0D, 0, 0x1C, 0, 0x1C0D, "Enter with no character"},
        {0x08, 0, 0x0E, 0, 0x0E08, "Backspace with no character"},
        {0x09, 0, 0x0F, 0, 0x0F09, "Tab with no character"},
        {0x09, 9, 0x0F, kShift, 0x0F00, "Shift-Tab"},
        {'A', 'a', 0x1E, 0, 0x1E61, "a"},
        {'A', 'A', 0x1E, kShift, 0x1E41, "A"},
        {'5', '5', 0x06, 0, 0x0635, "5"},
        {0xBF, '?', 0x35, kShift, 0x353F, "?"},
        {'E', 0xE9, 0x12, 0, 0x1282, "e acute, a PC code"},
        {'F', 6, 0x21, kCtrl, 0x2106, "Ctrl-F"},
        {'Q', '@', 0x10, kConsoleRightAlt | kConsoleLeftCtrl, 0x1040, "AltGr types @"},
    };
    for (const auto& c : cases) {
        ConsoleKey k = consoleKey(c.virtualKey, c.character, c.scan, c.state);
        EXPECT_EQ(k.kind, ConsoleKey::Key) << c.what;
        EXPECT_EQ(k.word, c.word) << c.what << std::hex << " got 0x" << k.word;
    }
}

// Ctrl-C comes with character 3, Ctrl-Break as virtual key 3 with no character; either must give
// Break, not a key word.
TEST(ConsoleKeys, CtrlCAndCtrlBreakAreBreakAndModifiersNothing) {
    EXPECT_EQ(consoleKey('C', 3, 0x2E, kCtrl).kind, ConsoleKey::Break);
    EXPECT_EQ(consoleKey(0x03, 0, 0x46, kConsoleRightCtrl).kind, ConsoleKey::Break); // VK_CANCEL
    // The scan code is not zero, so None has to come from the virtual key itself: Shift, Ctrl, Alt
    // or Caps Lock.
    for (uint16_t modifier : {0x10, 0x11, 0x12, 0x14})
        EXPECT_EQ(consoleKey(modifier, 0, 0x2A, kShift).kind, ConsoleKey::None) << modifier;
    EXPECT_EQ(consoleKey(0xE5, 0x4E00, 0, 0).kind, ConsoleKey::None); // a character the PC has not
    // A record holds one UTF-16 unit, so U+1F600 would come as these two halves in two records.
    for (uint16_t half : {0xD83D, 0xDE00}) // each half of a surrogate pair is no character
        EXPECT_EQ(consoleKey(0xE7, half, 0, 0).kind, ConsoleKey::None) << std::hex << half;
}

TEST(ConsoleScreen, CellsCarryGlyphsAndTheAttributeByte) {
    std::vector<uint8_t> video(kVideoBytes, 0);
    const uint8_t row0[] = {0x01, 0x9B, 0xC9, 0x1E, 'A', 0x70, 0x00, 0x07};
    std::copy(std::begin(row0), std::end(row0), video.begin());
    // The function gets a bare pointer, so the vector must hold rows times columns; row 1 starts
    // at index 100.
    std::vector<ConsoleCell> cells(2 * 100);
    // The first flag says that bit 7 means blink, the second asks for monochrome; 0x07 is the
    // console's own attribute.
    consoleCells(video.data(), 2, 100, false, false, 0x07, cells.data());
    EXPECT_EQ(cells[0].glyph, 0x263A); // the smiling face
    EXPECT_EQ(cells[0].attr, 0x9B);    // bit 7: the bright background
    EXPECT_EQ(cells[1].glyph, 0x2554); // a double corner
    EXPECT_EQ(cells[1].attr, 0x1E);
    EXPECT_EQ(cells[2].glyph, 'A');
    EXPECT_EQ(cells[3].glyph, ' '); // code 0 shows blank
    for (int c = 80; c < 100; c++) {
        EXPECT_EQ(cells[size_t(c)].glyph, ' ') << c; // right of the screen: the console's own colours
        EXPECT_EQ(cells[size_t(c)].attr, 0x07) << c;
        EXPECT_EQ(cells[size_t(100 + c)].attr, 0x07) << c;
    }
    consoleCells(video.data(), 1, 80, true, false, 0x07, cells.data());
    EXPECT_EQ(cells[0].attr, 0x1B); // bit 7 as blink: a console cannot, so it shows steady
}

// A monochrome display in the console's own colours: scheme 0, the help
// window and the highlight as a monochrome adapter shows them.
TEST(ConsoleScreen, MonochromeAttributesInTheConsolesOwnColours) {
    const struct {
        uint8_t attr;
        // shown is derived from normal, the console's own attribute: reverse swaps its two halves
        // (0xF0 to 0x0F), intense sets bit 3 (0xF0 to 0xF8), and underline adds 0x8000, which is
        // why shown needs 16 bits.
        uint16_t normal, shown;
        bool hidden;
        const char* what;
    } cases[] = {
        {0x07, 0x07, 0x07, false, "text"},
        {0x0E, 0x07, 0x0F, false, "yellow on black: intense"},
        {0x0F, 0x07, 0x0F, false, "the help window: intense"},
        {0x70, 0x07, 0x70, false, "bar and highlight: reverse"},
        {0x78, 0x07, 0x70, false, "reverse, its intensity not shown"},
        {0xF0, 0x07, 0x70, false, "reverse with bit 7"},
        {0x01, 0x07, 0x8007, false, "foreground 1: underlined"},
        {0x09, 0x07, 0x800F, false, "underlined and intense"},
        {0x1E, 0x07, 0x0F, false, "yellow on blue: intense, no colour"},
        {0x00, 0x07, 0x07, true, "black on black: nothing"},
        {0x70, 0xF0, 0x0F, false, "reverse of a black-on-white console"},
        {0x07, 0x1E, 0x1E, false, "text in a yellow-on-blue console"},
        {0x0E, 0xF0, 0xF8, false, "intense in a black-on-white console"},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if monoAttr leaves it
        // unwritten.
        bool hidden = !c.hidden;
        EXPECT_EQ(monoAttr(c.attr, c.normal, hidden), c.shown) << c.what;
        EXPECT_EQ(hidden, c.hidden) << c.what;
    }
    std::vector<uint8_t> video(kVideoBytes, 0);
    const uint8_t row0[] = {'A', 0x00, 'B', 0x9B, 'C', 0x70};
    std::copy(std::begin(row0), std::end(row0), video.begin());
    std::vector<ConsoleCell> cells(82);
    // The last two of the 82 columns lie past the 80 in video memory and take 0x07.
    consoleCells(video.data(), 1, 82, true, true, 0x07, cells.data());
    EXPECT_EQ(cells[0].glyph, ' '); // hidden
    EXPECT_EQ(cells[1].glyph, 'B');
    EXPECT_EQ(cells[1].attr, 0x0F); // light cyan on light blue: intense
    EXPECT_EQ(cells[2].attr, 0x70);
    EXPECT_EQ(cells[81].attr, 0x07);
}

} // namespace
