// Numbers as text and text written out, without the printf family: the
// small build carries no formatted output.
#pragma once

#include <cstdint>
#include <string>

// The UTF-8 of cp, appended to s.
void appendUtf8(std::string& s, char32_t cp);
// Decodes one UTF-8 character at s[i]; returns its length, or 0 when the
// bytes there are no well-formed UTF-8.
size_t decodeUtf8(const std::string& s, size_t i, char32_t& cp);
// n in decimal.
std::string decimal(long long n);
// The same for a number read from a file, which may be past 2^63.
std::string unsignedDecimal(unsigned long long n);
// value in upper-case hexadecimal, at least digits wide, zeros in front.
std::string hexDigits(unsigned value, int digits);
// All of size bytes to fd, again after an interruption; false when the
// system refuses them.
bool writeAll(int fd, const char* data, size_t size);
// All of text to standard output or standard error (what is lost is lost:
// there is nowhere else to say it).
void writeOut(const std::string& text);
void writeErr(const std::string& text);
