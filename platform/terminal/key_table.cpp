#include "platform/terminal/key_table.h"

#include <cstring>

namespace {

// PC keys that arrive as sequences.
enum class Pk : uint8_t {
    Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, BackTab, Enter,
};

// Scan codes of each key: plain, Shift, Ctrl, Alt (the PC BIOS's codes).
struct Scans {
    uint8_t plain, shift, ctrl, alt;
};
constexpr Scans kScans[] = {
    {0x48, 0x48, 0x8D, 0x98}, {0x50, 0x50, 0x91, 0xA0}, // Up, Down
    {0x4B, 0x4B, 0x73, 0x9B}, {0x4D, 0x4D, 0x74, 0x9D}, // Left, Right
    {0x47, 0x47, 0x77, 0x97}, {0x4F, 0x4F, 0x75, 0x9F}, // Home, End
    {0x49, 0x49, 0x84, 0x99}, {0x51, 0x51, 0x76, 0xA1}, // PgUp, PgDn
    {0x52, 0x52, 0x92, 0xA2}, {0x53, 0x53, 0x93, 0xA3}, // Ins, Del
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, // F1, F2
    {0x3D, 0x56, 0x60, 0x6A}, {0x3E, 0x57, 0x61, 0x6B}, // F3, F4
    {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D}, // F5, F6
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, // F7, F8
    {0x43, 0x5C, 0x66, 0x70}, {0x44, 0x5D, 0x67, 0x71}, // F9, F10
    {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C}, // F11, F12
    {0x0F, 0x0F, 0x0F, 0x0F}, {0x1C, 0x1C, 0x1C, 0x1C}, // Shift-Tab, keypad Enter
};

struct Sequence {
    char intro;    // '[' CSI, 'O' SS3, 'L' the Linux console's CSI [
    int16_t number;// first parameter; 1 for the letter forms
    char final;
    Pk key;
    uint8_t mods;  // modifiers the form itself implies (rxvt)
};

// Every form the terminal families send. Modifier parameters (CSI 1;5A,
// CSI 5;5~, SS3 5P) are read by the decoder and combined with `mods`.
constexpr Sequence kSequences[] = {
    // xterm, VTE, kitty, alacritty, tmux; the Linux console and rxvt arrows
    {'[', 1, 'A', Pk::Up, 0}, {'[', 1, 'B', Pk::Down, 0},
    {'[', 1, 'C', Pk::Right, 0}, {'[', 1, 'D', Pk::Left, 0},
    {'[', 1, 'H', Pk::Home, 0}, {'[', 1, 'F', Pk::End, 0},
    {'[', 1, 'P', Pk::F1, 0}, {'[', 1, 'Q', Pk::F2, 0},
    {'[', 1, 'R', Pk::F3, 0}, {'[', 1, 'S', Pk::F4, 0},
    {'[', 1, 'Z', Pk::BackTab, 0},
    // application cursor and keypad mode, VT100 function keys
    {'O', 1, 'A', Pk::Up, 0}, {'O', 1, 'B', Pk::Down, 0},
    {'O', 1, 'C', Pk::Right, 0}, {'O', 1, 'D', Pk::Left, 0},
    {'O', 1, 'H', Pk::Home, 0}, {'O', 1, 'F', Pk::End, 0},
    {'O', 1, 'P', Pk::F1, 0}, {'O', 1, 'Q', Pk::F2, 0},
    {'O', 1, 'R', Pk::F3, 0}, {'O', 1, 'S', Pk::F4, 0},
    {'O', 1, 'M', Pk::Enter, 0},
    // rxvt: Shift-arrows CSI a..d, Ctrl-arrows SS3 a..d
    {'[', 1, 'a', Pk::Up, kModShift}, {'[', 1, 'b', Pk::Down, kModShift},
    {'[', 1, 'c', Pk::Right, kModShift}, {'[', 1, 'd', Pk::Left, kModShift},
    {'O', 1, 'a', Pk::Up, kModCtrl}, {'O', 1, 'b', Pk::Down, kModCtrl},
    {'O', 1, 'c', Pk::Right, kModCtrl}, {'O', 1, 'd', Pk::Left, kModCtrl},
    // VT220 editing keys: Home/End as 1~/4~ (Linux, tmux, screen) and 7~/8~ (rxvt)
    {'[', 1, '~', Pk::Home, 0}, {'[', 2, '~', Pk::Ins, 0},
    {'[', 3, '~', Pk::Del, 0}, {'[', 4, '~', Pk::End, 0},
    {'[', 5, '~', Pk::PgUp, 0}, {'[', 6, '~', Pk::PgDn, 0},
    {'[', 7, '~', Pk::Home, 0}, {'[', 8, '~', Pk::End, 0},
    // VT220 and rxvt function keys
    {'[', 11, '~', Pk::F1, 0}, {'[', 12, '~', Pk::F2, 0},
    {'[', 13, '~', Pk::F3, 0}, {'[', 14, '~', Pk::F4, 0},
    {'[', 15, '~', Pk::F5, 0}, {'[', 17, '~', Pk::F6, 0},
    {'[', 18, '~', Pk::F7, 0}, {'[', 19, '~', Pk::F8, 0},
    {'[', 20, '~', Pk::F9, 0}, {'[', 21, '~', Pk::F10, 0},
    {'[', 23, '~', Pk::F11, 0}, {'[', 24, '~', Pk::F12, 0},
    // rxvt Shift-F3..Shift-F10 (its Shift-F1/F2 are F11/F12)
    {'[', 25, '~', Pk::F3, kModShift}, {'[', 26, '~', Pk::F4, kModShift},
    {'[', 28, '~', Pk::F5, kModShift}, {'[', 29, '~', Pk::F6, kModShift},
    {'[', 31, '~', Pk::F7, kModShift}, {'[', 32, '~', Pk::F8, kModShift},
    {'[', 33, '~', Pk::F9, kModShift}, {'[', 34, '~', Pk::F10, kModShift},
    // the Linux console's F1..F5: CSI [ A..E (intro 'L' stands for "CSI [")
    {'L', 1, 'A', Pk::F1, 0}, {'L', 1, 'B', Pk::F2, 0}, {'L', 1, 'C', Pk::F3, 0},
    {'L', 1, 'D', Pk::F4, 0}, {'L', 1, 'E', Pk::F5, 0},
};

} // namespace

uint16_t sequenceKey(char intro, int number, char final, uint8_t mods) {
    for (const Sequence& s : kSequences) {
        if (s.intro != intro || s.number != number || s.final != final) continue;
        const Scans& sc = kScans[int(s.key)];
        uint8_t m = uint8_t(mods | s.mods);
        if (s.key == Pk::Enter) return 0x1C0D;
        uint8_t scan = (m & (kModAlt | kModMeta)) ? sc.alt : (m & kModCtrl) ? sc.ctrl
                     : (m & kModShift) ? sc.shift : sc.plain;
        return uint16_t(scan << 8);
    }
    return 0;
}

namespace {

// The scan code of the key that types `ch` on a US keyboard; 0 for none.
uint8_t scanOf(uint8_t ch) {
    static const char* const kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint8_t kRowStart[] = {0x10, 0x1E, 0x2C};
    if (ch >= 'A' && ch <= 'Z') ch = uint8_t(ch + 32);
    for (int r = 0; r < 3; r++) {
        const char* at = std::strchr(kRows[r], ch);
        if (ch && at) return uint8_t(kRowStart[r] + (at - kRows[r]));
    }
    if (ch >= '1' && ch <= '9') return uint8_t(ch - '1' + 2);
    struct Pair { char a, b; uint8_t scan; };
    static const Pair kPairs[] = {
        {'0', ')', 0x0B}, {'!', '!', 0x02}, {'@', '@', 0x03}, {'#', '#', 0x04}, {'$', '$', 0x05},
        {'%', '%', 0x06}, {'^', '^', 0x07}, {'&', '&', 0x08}, {'*', '*', 0x09}, {'(', '(', 0x0A},
        {'-', '_', 0x0C}, {'=', '+', 0x0D}, {'[', '{', 0x1A}, {']', '}', 0x1B}, {';', ':', 0x27},
        {'\'', '"', 0x28}, {'`', '~', 0x29}, {'\\', '|', 0x2B}, {',', '<', 0x33}, {'.', '>', 0x34},
        {'/', '?', 0x35}, {' ', ' ', 0x39},
    };
    for (const Pair& p : kPairs)
        if (ch == uint8_t(p.a) || ch == uint8_t(p.b)) return p.scan;
    return 0;
}

} // namespace

uint16_t altKey(uint8_t ch) {
    if (ch == '0') return 0x8100;
    if (ch >= '1' && ch <= '9') return uint16_t((0x78 + ch - '1') << 8);
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return uint16_t(scanOf(ch) << 8);
    return 0;
}

uint16_t charKey(uint8_t ch) {
    switch (ch) {
    case 13: case 10: return 0x1C0D;
    case 8: case 0x7F: return 0x0E08;
    case 9: return 0x0F09;
    case 0x1B: return 0x011B;
    default: break;
    }
    if (ch < 0x20) return uint16_t(scanOf(uint8_t(ch | 0x60)) << 8 | ch); // Ctrl-letter
    return uint16_t(scanOf(ch) << 8 | ch);
}
