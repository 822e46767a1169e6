/*
 * Turns numbers and code points into text, and writes bytes straight to a descriptor with no
 * buffer of its own. The decimal forms share one digit loop, and both output streams share one
 * write loop. The UTF-8 encoder and decoder keep no state between calls.
 */
#include "ravelin/text_out.h"

#include <cerrno>
#include <unistd.h>

namespace {

// Fills the buffer from its end, lowest digit first; 24 bytes hold the 20 digits of 2^64 - 1 and a
// sign. The do loop gives 0 its one digit.
std::string digitsOf(unsigned long long v, bool negative) {
    char buf[24];
    char* p = buf + sizeof buf;
    do *--p = char('0' + v % 10); while (v /= 10);
    if (negative) *--p = '-';
    return std::string(p, size_t(buf + sizeof buf - p));
}

} // namespace

std::string decimal(long long n) {
    // Negated as unsigned, since -n would overflow for the lowest long long.
    return digitsOf(n < 0 ? 0ull - (unsigned long long)n : (unsigned long long)n, n < 0);
}

std::string unsignedDecimal(unsigned long long n) { return digitsOf(n, false); }

std::string hexDigits(unsigned value, int digits) {
    std::string s;
    do {
        s.insert(s.begin(), "0123456789ABCDEF"[value & 15]);
        value >>= 4;
    } while (value);
    // Pads but never cuts: 0x1F at 4 digits gives 001F, at 1 still 1F.
    if (int(s.size()) < digits) s.insert(0, size_t(digits) - s.size(), '0');
    return s;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // A write of nothing counts as failure, or the loop might never end.
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

void writeOut(const std::string& text) { writeAll(STDOUT_FILENO, text.data(), text.size()); }
void writeErr(const std::string& text) { writeAll(STDERR_FILENO, text.data(), text.size()); }

void appendUtf8(std::string& s, char32_t cp) {
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
}

size_t decodeUtf8(const std::string& s, size_t i, char32_t& cp) {
    uint8_t b0 = uint8_t(s[i]);
    size_t n;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        n = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; k++) {
        uint8_t b = uint8_t(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // min refuses overlong forms: C0 80 decodes to 0, below 0x80. cp is already overwritten when
    // this returns 0.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}
