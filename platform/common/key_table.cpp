#include "platform/common/key_table.h"

#include <cstring>

#include "platform/common/keyboard_scans.h"

namespace {

struct Sequence {
    char intro;    // '[' CSI, 'O' SS3, 'L' the Linux console's CSI [
    int16_t number;// first parameter; 1 for the letter forms
    char final;
    PcKey key;
    uint8_t mods;  // modifiers the form itself implies (rxvt)
};

// Every form the terminal families send. Modifier parameters (CSI 1;5A,
// CSI 5;5~, SS3 5P) are read by the decoder and combined with `mods`.
constexpr Sequence kSequences[] = {
    // xterm, VTE, kitty, alacritty, tmux; the Linux console and rxvt arrows
    {'[', 1, 'A', PcKey::Up, 0}, {'[', 1, 'B', PcKey::Down, 0},
    {'[', 1, 'C', PcKey::Right, 0}, {'[', 1, 'D', PcKey::Left, 0},
    {'[', 1, 'H', PcKey::Home, 0}, {'[', 1, 'F', PcKey::End, 0},
    {'[', 1, 'P', PcKey::F1, 0}, {'[', 1, 'Q', PcKey::F2, 0},
    {'[', 1, 'R', PcKey::F3, 0}, {'[', 1, 'S', PcKey::F4, 0},
    {'[', 1, 'Z', PcKey::BackTab, 0},
    // application cursor and keypad mode, VT100 function keys
    {'O', 1, 'A', PcKey::Up, 0}, {'O', 1, 'B', PcKey::Down, 0},
    {'O', 1, 'C', PcKey::Right, 0}, {'O', 1, 'D', PcKey::Left, 0},
    {'O', 1, 'H', PcKey::Home, 0}, {'O', 1, 'F', PcKey::End, 0},
    {'O', 1, 'P', PcKey::F1, 0}, {'O', 1, 'Q', PcKey::F2, 0},
    {'O', 1, 'R', PcKey::F3, 0}, {'O', 1, 'S', PcKey::F4, 0},
    {'O', 1, 'M', PcKey::KeypadEnter, 0},
    // rxvt: Shift-arrows CSI a..d, Ctrl-arrows SS3 a..d
    {'[', 1, 'a', PcKey::Up, kModShift}, {'[', 1, 'b', PcKey::Down, kModShift},
    {'[', 1, 'c', PcKey::Right, kModShift}, {'[', 1, 'd', PcKey::Left, kModShift},
    {'O', 1, 'a', PcKey::Up, kModCtrl}, {'O', 1, 'b', PcKey::Down, kModCtrl},
    {'O', 1, 'c', PcKey::Right, kModCtrl}, {'O', 1, 'd', PcKey::Left, kModCtrl},
    // VT220 editing keys: Home/End as 1~/4~ (Linux, tmux, screen) and 7~/8~ (rxvt)
    {'[', 1, '~', PcKey::Home, 0}, {'[', 2, '~', PcKey::Ins, 0},
    {'[', 3, '~', PcKey::Del, 0}, {'[', 4, '~', PcKey::End, 0},
    {'[', 5, '~', PcKey::PgUp, 0}, {'[', 6, '~', PcKey::PgDn, 0},
    {'[', 7, '~', PcKey::Home, 0}, {'[', 8, '~', PcKey::End, 0},
    // VT220 and rxvt function keys
    {'[', 11, '~', PcKey::F1, 0}, {'[', 12, '~', PcKey::F2, 0},
    {'[', 13, '~', PcKey::F3, 0}, {'[', 14, '~', PcKey::F4, 0},
    {'[', 15, '~', PcKey::F5, 0}, {'[', 17, '~', PcKey::F6, 0},
    {'[', 18, '~', PcKey::F7, 0}, {'[', 19, '~', PcKey::F8, 0},
    {'[', 20, '~', PcKey::F9, 0}, {'[', 21, '~', PcKey::F10, 0},
    {'[', 23, '~', PcKey::F11, 0}, {'[', 24, '~', PcKey::F12, 0},
    // rxvt Shift-F3..Shift-F10 (its Shift-F1/F2 are F11/F12)
    {'[', 25, '~', PcKey::F3, kModShift}, {'[', 26, '~', PcKey::F4, kModShift},
    {'[', 28, '~', PcKey::F5, kModShift}, {'[', 29, '~', PcKey::F6, kModShift},
    {'[', 31, '~', PcKey::F7, kModShift}, {'[', 32, '~', PcKey::F8, kModShift},
    {'[', 33, '~', PcKey::F9, kModShift}, {'[', 34, '~', PcKey::F10, kModShift},
    // the Linux console's F1..F5: CSI [ A..E (intro 'L' stands for "CSI [")
    {'L', 1, 'A', PcKey::F1, 0}, {'L', 1, 'B', PcKey::F2, 0}, {'L', 1, 'C', PcKey::F3, 0},
    {'L', 1, 'D', PcKey::F4, 0}, {'L', 1, 'E', PcKey::F5, 0},
};

} // namespace

uint16_t sequenceKey(char intro, int number, char final, uint8_t mods) {
    for (const Sequence& s : kSequences) {
        if (s.intro != intro || s.number != number || s.final != final) continue;
        uint8_t m = uint8_t(mods | s.mods);
        if (s.key == PcKey::KeypadEnter) return keys::Enter;
        PcShift shift = (m & (kModAlt | kModMeta)) ? PcShift::Alt : (m & kModCtrl) ? PcShift::Ctrl
                      : (m & kModShift) ? PcShift::Shift : PcShift::None;
        return extendedKeyWord(s.key, shift);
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
    if (ch >= '0' && ch <= '9') return keys::alt(ch - '0');
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return uint16_t(scanOf(ch) << 8);
    return 0;
}

uint16_t charKey(uint8_t ch) {
    switch (ch) {
    case 13: case 10: return keys::Enter;
    case 8: case 0x7F: return keys::Backspace;
    case 9: return keys::TabKey;
    case 0x1B: return keys::Esc;
    default: break;
    }
    if (ch < 0x20) return uint16_t(scanOf(uint8_t(ch | 0x60)) << 8 | ch); // Ctrl-letter
    return uint16_t(scanOf(ch) << 8 | ch);
}
