// The keys of the page: the page's script hands each key press over as one
// number, and this turns it into the BIOS key word the PC's keyboard would
// queue, through the same key table the terminal front end uses.
#pragma once

#include <cstdint>

// What the page's number holds: kind in bits 28-30, the modifiers (Shift 1,
// Alt 2, Ctrl 4, as terminals count them) in bits 24-27, and then either a
// typed character's Unicode code point (bits 0-20), or the key's terminal
// sequence: intro (bits 16-23, '[' or 'O'), number (bits 8-15), final byte
// (bits 0-7), as an xterm sends it.
enum PageInputKind : uint8_t { kPageCharacter = 1, kPageSequence = 2, kPageBreak = 3 };

constexpr uint32_t pageInputKind(uint32_t input) { return (input >> 28) & 7; }

// The key word of a key press from the page; 0 when the PC has no such key.
uint16_t pageKey(uint32_t input);
