// Bytes as seven-bit text, the form a page carries its packed data in (its
// first screen, its record; cmake/web_page.py writes the template's the same
// way): seven bits a character, low bits first, the last one padded with
// zeros; the values NUL, CR, "<" and DEL, which an HTML parser would not
// keep or would act on, as DEL and the value XOR 64. ASCII throughout, and
// about 1.15 characters a byte where base64 takes 1.33.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::string sevenBitText(const std::string& bytes);
// The text back to its bytes, as a page reads it; nullopt at a character
// no writer of it writes.
std::optional<std::string> sevenBitBytes(std::string_view text);
