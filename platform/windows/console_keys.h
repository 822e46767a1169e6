// A Windows console key record as the PC's BIOS key word: the virtual-key
// code, the character typed (UTF-16, 0 for none), the scan code and the
// state of Shift, Ctrl and Alt. Kept free of windows.h so that the tests of
// any host can check it.
#pragma once

#include <cstdint>

// The control-key state bits of a console key record.
constexpr uint32_t kConsoleRightAlt = 0x01, kConsoleLeftAlt = 0x02, kConsoleRightCtrl = 0x04,
                   kConsoleLeftCtrl = 0x08, kConsoleShift = 0x10;

struct ConsoleKey {
    enum Kind : uint8_t { None, Key, Break } kind = None;
    uint16_t word = 0; // the BIOS key word, for Key
};

// What a key going down means: a BIOS key word, Ctrl-Break (Ctrl-C too), or
// nothing (a modifier alone, a key the PC has no word for). Esc, Enter,
// Backspace and Tab may come with no character: their code says which.
ConsoleKey consoleKey(uint16_t virtualKey, uint16_t character, uint16_t scanCode, uint32_t controlState);
