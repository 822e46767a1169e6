#include "platform/windows/console_keys.h"

#include "platform/cp437.h"

namespace {

// Virtual-key codes of the keys the PC reads as extended keys, and their
// scan codes plain, with Shift, Ctrl and Alt (the PC BIOS's codes).
struct ExtendedKey {
    uint8_t virtualKey;
    uint8_t plain, shift, ctrl, alt;
};
constexpr ExtendedKey kExtended[] = {
    {0x26, 0x48, 0x48, 0x8D, 0x98}, {0x28, 0x50, 0x50, 0x91, 0xA0}, // Up, Down
    {0x25, 0x4B, 0x4B, 0x73, 0x9B}, {0x27, 0x4D, 0x4D, 0x74, 0x9D}, // Left, Right
    {0x24, 0x47, 0x47, 0x77, 0x97}, {0x23, 0x4F, 0x4F, 0x75, 0x9F}, // Home, End
    {0x21, 0x49, 0x49, 0x84, 0x99}, {0x22, 0x51, 0x51, 0x76, 0xA1}, // PgUp, PgDn
    {0x2D, 0x52, 0x52, 0x92, 0xA2}, {0x2E, 0x53, 0x53, 0x93, 0xA3}, // Ins, Del
    {0x70, 0x3B, 0x54, 0x5E, 0x68}, {0x71, 0x3C, 0x55, 0x5F, 0x69}, // F1, F2
    {0x72, 0x3D, 0x56, 0x60, 0x6A}, {0x73, 0x3E, 0x57, 0x61, 0x6B}, // F3, F4
    {0x74, 0x3F, 0x58, 0x62, 0x6C}, {0x75, 0x40, 0x59, 0x63, 0x6D}, // F5, F6
    {0x76, 0x41, 0x5A, 0x64, 0x6E}, {0x77, 0x42, 0x5B, 0x65, 0x6F}, // F7, F8
    {0x78, 0x43, 0x5C, 0x66, 0x70}, {0x79, 0x44, 0x5D, 0x67, 0x71}, // F9, F10
    {0x7A, 0x85, 0x87, 0x89, 0x8B}, {0x7B, 0x86, 0x88, 0x8A, 0x8C}, // F11, F12
};

constexpr uint16_t kBreakKey = 0x03, kBackspace = 0x08, kTab = 0x09, kEnter = 0x0D, kEscape = 0x1B;

ConsoleKey key(uint16_t word) { return ConsoleKey{ConsoleKey::Key, word}; }

} // namespace

ConsoleKey consoleKey(uint16_t virtualKey, uint16_t character, uint16_t scanCode, uint32_t controlState) {
    bool alt = controlState & (kConsoleLeftAlt | kConsoleRightAlt);
    bool ctrl = controlState & (kConsoleLeftCtrl | kConsoleRightCtrl);
    bool shift = controlState & kConsoleShift;
    if (virtualKey == kBreakKey || (ctrl && !alt && (virtualKey == 'C' || character == 3)))
        return ConsoleKey{ConsoleKey::Break, 0};
    for (const ExtendedKey& k : kExtended) {
        if (k.virtualKey != virtualKey) continue;
        uint8_t scan = alt ? k.alt : ctrl ? k.ctrl : shift ? k.shift : k.plain;
        return key(uint16_t(scan << 8));
    }
    // AltGr (Right Alt with Ctrl) types characters; Alt alone makes the
    // Alt-digits and Alt-letters.
    bool altGr = (controlState & kConsoleRightAlt) && ctrl;
    if (alt && !altGr) {
        if (virtualKey == '0') return key(0x8100);
        if (virtualKey >= '1' && virtualKey <= '9') return key(uint16_t((0x78 + virtualKey - '1') << 8));
        if (virtualKey >= 'A' && virtualKey <= 'Z') return key(uint16_t(scanCode << 8));
    }
    uint8_t scan = uint8_t(scanCode);
    switch (virtualKey) {
    case kEscape: return key(0x011B);
    case kEnter: return key(0x1C0D);
    case kBackspace: return key(0x0E08);
    case kTab: return key(shift ? 0x0F00 : 0x0F09);
    default: break;
    }
    if (character == 0) return ConsoleKey{};
    // A control character (Ctrl-letter) is its own code; anything else the
    // PC code whose glyph it is.
    int code = character < 0x20 ? int(character) : cp437::typedCode(character);
    if (code <= 0) return ConsoleKey{};
    return key(uint16_t(scan << 8 | code));
}
