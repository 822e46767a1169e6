// The control codes of a document text.
#pragma once

#include <cstdint>

constexpr uint8_t LineEnd = 13;
constexpr uint8_t Tab = 9;
constexpr uint8_t UnderlineOn = 3;
constexpr uint8_t UnderlineOff = 4;
constexpr uint8_t BoldOff = 5;
constexpr uint8_t BoldOn = 6;
constexpr uint8_t ItalicOn = 16;
constexpr uint8_t ItalicOff = 17;
constexpr uint8_t LinkMark = 15;

// Header flags: the first byte of a text that has a header line.
constexpr uint8_t HeaderNoPrint = '#';
constexpr uint8_t HeaderPrintFile = 'f';
constexpr uint8_t HeaderPrintOnly = 'p';

inline bool isStyleCode(uint8_t ch) {
    return ch == UnderlineOn || ch == UnderlineOff || ch == BoldOff || ch == BoldOn ||
           ch == ItalicOn || ch == ItalicOff;
}

// The "on" codes draw in the style attribute, the "off" codes in the text attribute.
inline bool isStyleOn(uint8_t ch) { return ch == UnderlineOn || ch == BoldOn || ch == ItalicOn; }

inline bool isDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

// The only case folding there is: 'a'..'z' to 'A'..'Z', every other code as it is.
inline uint8_t upperCase(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? uint8_t(ch - 0x20) : ch; }

inline bool isHeaderFlag(uint8_t ch) {
    return ch == HeaderNoPrint || ch == HeaderPrintFile || ch == HeaderPrintOnly;
}
