// Length-prefixed byte strings of at most 255 characters.
#pragma once

#include <cstdint>
#include <cstring>

struct PString {
    uint8_t length = 0;
    uint8_t chars[255];

    PString() = default;
    PString(const char* s) { assign(s); }

    void assign(const char* s) {
        size_t n = std::strlen(s);
        length = uint8_t(n > 255 ? 255 : n);
        std::memcpy(chars, s, length);
    }
    // 1-based, as the algorithms count.
    uint8_t& at(unsigned i) { return chars[i - 1]; }
    uint8_t at(unsigned i) const { return chars[i - 1]; }
    void append(uint8_t ch) {
        if (length < 255) chars[length++] = ch;
    }
    void append(const PString& s) {
        for (unsigned i = 0; i < s.length; i++) append(s.chars[i]);
    }
    // One character.
    static PString of(uint8_t ch) {
        PString s;
        s.append(ch);
        return s;
    }
    // value in decimal, right-aligned in a field of width characters (a
    // wider number takes the room it needs).
    static PString decimal(int32_t value, uint8_t width = 0) {
        uint8_t digits[11];
        uint8_t n = 0;
        uint32_t v = value < 0 ? uint32_t(-(int64_t(value))) : uint32_t(value);
        do {
            digits[n++] = uint8_t('0' + v % 10);
            v /= 10;
        } while (v);
        if (value < 0) digits[n++] = '-';
        PString s;
        while (s.length + n < width) s.append(' ');
        while (n) s.append(digits[--n]);
        return s;
    }
    bool operator==(const PString& o) const {
        return length == o.length && std::memcmp(chars, o.chars, length) == 0;
    }
};
