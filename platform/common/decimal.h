// Numbers in decimal for the front ends' sequences and messages, without
// the printf family: the small build carries no formatted output.
#pragma once

// n in decimal, at the end of buf; the text's first character.
inline const char* decimal(int n, char (&buf)[12]) {
    char* p = buf + sizeof buf - 1;
    *p = 0;
    unsigned v = n < 0 ? 0u - unsigned(n) : unsigned(n);
    do *--p = char('0' + v % 10); while (v /= 10);
    if (n < 0) *--p = '-';
    return p;
}
