// The PC keyboard's extended keys as front ends meet them: the scan code the
// BIOS gives each key plain, with Shift, with Ctrl and with Alt. The terminal
// and the Windows console both turn their keys into these words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/machine.h"

// The keys with scan codes below; KeypadEnter, last, has none of its own:
// the key tables give it as Enter.
enum class PcKey : uint8_t {
    Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, BackTab, KeypadEnter,
};

enum class PcShift : uint8_t { None, Shift, Ctrl, Alt };

namespace keyboard_scans_detail {
struct Scans {
    uint8_t plain, shift, ctrl, alt;
};
inline constexpr Scans kScans[] = {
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
    {0x0F, 0x0F, 0x0F, 0x0F},                           // Shift-Tab
};
static_assert(sizeof kScans / sizeof kScans[0] == size_t(PcKey::KeypadEnter), "a row for every key but KeypadEnter");
} // namespace keyboard_scans_detail

// The key word of an extended key (character 0) with one shift state.
constexpr uint16_t extendedKeyWord(PcKey key, PcShift shift) {
    const auto& s = keyboard_scans_detail::kScans[int(key)];
    uint8_t scan = shift == PcShift::Alt ? s.alt : shift == PcShift::Ctrl ? s.ctrl
                 : shift == PcShift::Shift ? s.shift : s.plain;
    return keyWord(scan, 0);
}
