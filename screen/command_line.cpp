/*
 * Splits the command tail into words afresh at each call, keeping nothing between calls. Both
 * public functions rest on findWord, which scans from the start of the tail.
 */
#include "screen/command_line.h"

#include "platform/pc.h"

namespace {

// The cast keeps bytes from 0x80 up, negative in a signed char, from counting as blanks.
bool separator(char ch) { return uint8_t(ch) <= ' '; }

// Finds word `index` (from 1); gives its start and length, or false.
bool findWord(uint8_t index, const char*& start, unsigned& length) {
    const char* p = pcCommandTail();
    for (unsigned word = 1;; word++) {
        while (*p && separator(*p)) p++;
        if (!*p) return false;
        const char* begin = p;
        while (*p && !separator(*p)) p++;
        if (word == index) {
            start = begin;
            length = unsigned(p - begin);
            return true;
        }
    }
}

} // namespace

// Stopping at 255 keeps n + 1 from wrapping to word 0.
uint8_t paramCount() {
    uint8_t n = 0;
    const char* start;
    unsigned length;
    while (n < 255 && findWord(uint8_t(n + 1), start, length)) n++;
    return n;
}

PString paramStr(uint8_t index) {
    PString s;
    const char* start;
    unsigned length;
    if (index >= 1 && findWord(index, start, length)) {
        for (unsigned i = 0; i < length; i++) s.append(uint8_t(start[i]));
    }
    return s;
}
