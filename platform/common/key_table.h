// The one table of terminal key sequences: which CSI or SS3 sequence names
// which PC key, and the PC scan codes of each key with Shift, Ctrl and Alt.
#pragma once

#include <cstdint>

// Modifier bits as terminals count them (the parameter is 1 + these bits).
constexpr uint8_t kModShift = 1, kModAlt = 2, kModCtrl = 4, kModMeta = 8;

// The key word of the sequence `intro` ('[' for CSI, 'O' for SS3, 'L' for
// the Linux console's CSI [), first
// number `number` (1 when the sequence has none) and final byte `final`,
// with `mods` as sent by the terminal; 0 when the table has no such key.
uint16_t sequenceKey(char intro, int number, char final, uint8_t mods);

// The key word of a character typed with Alt (an Esc-prefixed or 8-bit
// meta character): Alt-0..Alt-9 and Alt-letters; 0 for others.
uint16_t altKey(uint8_t ch);

// The key word of a plain typed character (ASCII or a PC code), with the
// scan code of its key on a US PC keyboard.
uint16_t charKey(uint8_t ch);
