/*
 * Parses in one pass from left to right and stores into value only at the end, so a failed call
 * leaves it unchanged. Trailing characters, blanks included, make the string invalid.
 */
#include "screen/parse_number.h"

namespace {

int digitValue(uint8_t ch, bool hex) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (!hex) return -1;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

} // namespace

bool parseNumber(const PString& s, int32_t& value) {
    unsigned i = 0, n = s.length;
    while (i < n && s.chars[i] == ' ') i++;
    bool negative = false;
    if (i < n && (s.chars[i] == '+' || s.chars[i] == '-')) negative = s.chars[i++] == '-';
    bool hex = i < n && s.chars[i] == '$';
    if (hex) i++;
    // A sign or '$' without digits is no number, nor is an empty string.
    if (i == n) return false;
    int64_t magnitude = 0;
    for (; i < n; i++) {
        int d = digitValue(s.chars[i], hex);
        if (d < 0) return false;
        magnitude = magnitude * (hex ? 16 : 10) + d;
        // Stopping here also keeps a long row of digits from overflowing the 64-bit sum.
        if (magnitude > int64_t(1) << 32) return false; // far outside the range already
    }
    int64_t v = negative ? -magnitude : magnitude;
    // 2147483648 passes only with a minus sign.
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = int32_t(v);
    return true;
}
