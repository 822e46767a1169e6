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
    bool operator==(const PString& o) const {
        return length == o.length && std::memcmp(chars, o.chars, length) == 0;
    }
};
