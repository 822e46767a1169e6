// The three colour bytes of a record (bar, text, style) as text: what
// --colours and the readable form's {colours} token take, and what
// `ravelin source` writes.
#pragma once

#include <cstdint>
#include <string>

// "BAR,TEXT,STYLE", each decimal or 0x hexadecimal, 0..255; false when it
// is not that.
bool parseColours(const std::string& text, uint8_t colours[3]);
// "0x9B,0x1A,0x1E".
std::string formatColours(const uint8_t colours[3]);
