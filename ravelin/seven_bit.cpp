/*
 * Regroups bytes into seven-bit values and back, least significant bits first; both directions
 * share one test for the values that need an escape.
 */
#include "ravelin/seven_bit.h"

#include <cstdint>

namespace {

// XOR 64 takes each of these outside the set (0 to "@", "<" to "|"), so an escape's second
// character needs no escape itself.
bool escaped(unsigned v) { return v == 0 || v == '\r' || v == '<' || v == 0x7F; }

} // namespace

std::string sevenBitText(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() * 6 / 5);
    auto put = [&out](unsigned v) {
        if (escaped(v)) {
            out += char(0x7F);
            v ^= 64;
        }
        out += char(v);
    };
    unsigned held = 0, bits = 0;
    for (char c : bytes) {
        held |= unsigned(uint8_t(c)) << bits;
        for (bits += 8; bits >= 7; bits -= 7, held >>= 7) put(held & 127);
    }
    // The byte 0xFF puts 127, escaped as 7F 3F, and leaves one bit, put here as 01.
    if (bits) put(held & 127);
    return out;
}

std::optional<std::string> sevenBitBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 7 / 8);
    unsigned held = 0, bits = 0;
    for (size_t i = 0; i < text.size(); i++) {
        unsigned v = uint8_t(text[i]);
        if (v == 0x7F) {
            if (++i == text.size()) return std::nullopt;
            v = uint8_t(text[i]) ^ 64;
            if (!escaped(v)) return std::nullopt;
        } else if (escaped(v) || v > 0x7F) {
            return std::nullopt;
        }
        held |= v << bits;
        if ((bits += 7) >= 8) {
            out += char(held & 0xFF);
            held >>= 8;
            bits -= 8;
        }
    }
    // Fewer than eight bits left over are padding and are dropped.
    return out;
}
