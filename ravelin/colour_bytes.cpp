/*
 * Reads three comma-separated byte values and writes them back as hexadecimal.
 */
#include "ravelin/colour_bytes.h"

#include <vector>

#include "ravelin/text_out.h"

namespace {

bool parseByte(const std::string& s, uint8_t& out) {
    if (s.empty()) return false;
    // A bare "0x" is too short to count as hexadecimal, so it is refused at its x.
    bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    const std::string digits = hex ? s.substr(2) : s;
    unsigned long value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        value = value * (hex ? 16 : 10) + unsigned(d);
        // Checked after each digit, so a long number cannot overflow: 2560 stops at its last
        // digit.
        if (value > 255) return false;
    }
    out = uint8_t(value);
    return true;
}

} // namespace

bool parseColours(const std::string& s, uint8_t colours[3]) {
    // Starting with one empty part makes "1,,2" three parts, the middle refused.
    std::vector<std::string> parts{""};
    for (char c : s) {
        if (c == ',') parts.emplace_back();
        else parts.back() += c;
    }
    if (parts.size() != 3) return false;
    uint8_t read[3];
    for (int k = 0; k < 3; k++)
        if (!parseByte(parts[size_t(k)], read[k])) return false;
    // Copied once all three are read: a refusal leaves the caller's colours as they were.
    for (int k = 0; k < 3; k++) colours[k] = read[k];
    return true;
}

std::string formatColours(const uint8_t colours[3]) {
    return "0x" + hexDigits(colours[0], 2) + ",0x" + hexDigits(colours[1], 2) + ",0x" + hexDigits(colours[2], 2);
}
