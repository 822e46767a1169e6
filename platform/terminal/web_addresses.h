// Web addresses on the screen, sent as OSC 8 hyperlinks to the terminals
// that show them: an address begins with http://, https:// or mailto: and
// runs over the characters a URL is written in, up to the first other one;
// a closing full stop, comma, colon, semicolon, bracket or mark is the
// sentence's, not the address's.
#pragma once

#include <cstdint>

// A look bit (renderer.cpp): the cell is part of a web address.
constexpr uint32_t kLinked = 1u << 21;

// `looks`: a row of 80 cells, each with its character in the low byte.
// Sets kLinked in the cells of every address on it. Every character of an
// address is printable ASCII (0x21 to 0x7E, quotes and angle brackets left
// out): written into the terminal's stream inside OSC 8, none can end the
// sequence or start another.
void markWebAddresses(uint32_t* looks);
