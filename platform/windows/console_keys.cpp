#include "platform/windows/console_keys.h"

#include "platform/cp437.h"
#include "platform/common/keyboard_scans.h"

namespace {

// Virtual-key codes of the keys the PC reads as extended keys.
struct ExtendedKey {
    uint8_t virtualKey;
    PcKey key;
};
constexpr ExtendedKey kExtended[] = {
    {0x26, PcKey::Up}, {0x28, PcKey::Down}, {0x25, PcKey::Left}, {0x27, PcKey::Right},
    {0x24, PcKey::Home}, {0x23, PcKey::End}, {0x21, PcKey::PgUp}, {0x22, PcKey::PgDn},
    {0x2D, PcKey::Ins}, {0x2E, PcKey::Del}, {0x70, PcKey::F1}, {0x71, PcKey::F2},
    {0x72, PcKey::F3}, {0x73, PcKey::F4}, {0x74, PcKey::F5}, {0x75, PcKey::F6},
    {0x76, PcKey::F7}, {0x77, PcKey::F8}, {0x78, PcKey::F9}, {0x79, PcKey::F10},
    {0x7A, PcKey::F11}, {0x7B, PcKey::F12},
};

// Windows virtual-key codes, as the console names them (VK_CANCEL, ...).
constexpr uint16_t kVkCancel = 0x03, kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B;

ConsoleKey key(uint16_t word) { return ConsoleKey{ConsoleKey::Key, word}; }

} // namespace

ConsoleKey consoleKey(uint16_t virtualKey, uint16_t character, uint16_t scanCode, uint32_t controlState) {
    bool alt = controlState & (kConsoleLeftAlt | kConsoleRightAlt);
    bool ctrl = controlState & (kConsoleLeftCtrl | kConsoleRightCtrl);
    bool shift = controlState & kConsoleShift;
    if (virtualKey == kVkCancel || (ctrl && !alt && (virtualKey == 'C' || character == 3)))
        return ConsoleKey{ConsoleKey::Break, 0};
    for (const ExtendedKey& k : kExtended) {
        if (k.virtualKey != virtualKey) continue;
        return key(extendedKeyWord(k.key, alt ? PcShift::Alt : ctrl ? PcShift::Ctrl : shift ? PcShift::Shift : PcShift::None));
    }
    // AltGr (Right Alt with Ctrl) types characters; Alt alone makes the
    // Alt-digits and Alt-letters.
    bool altGr = (controlState & kConsoleRightAlt) && ctrl;
    if (alt && !altGr) {
        if (virtualKey >= '0' && virtualKey <= '9') return key(keys::alt(virtualKey - '0'));
        if (virtualKey >= 'A' && virtualKey <= 'Z') return key(uint16_t(scanCode << 8));
    }
    uint8_t scan = uint8_t(scanCode);
    switch (virtualKey) {
    case kVkEscape: return key(keys::Esc);
    case kVkReturn: return key(keys::Enter);
    case kVkBack: return key(keys::Backspace);
    case kVkTab: return key(shift ? extendedKeyWord(PcKey::BackTab, PcShift::None) : keys::TabKey);
    default: break;
    }
    if (character == 0) return ConsoleKey{};
    // A control character (Ctrl-letter) is its own code; anything else the
    // PC code whose glyph it is.
    int code = character < 0x20 ? int(character) : cp437::typedCode(character);
    if (code <= 0) return ConsoleKey{};
    return key(uint16_t(scan << 8 | code));
}
