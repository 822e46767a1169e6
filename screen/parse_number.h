// Converts a string to a signed 32-bit number: leading blanks, an optional
// sign, then decimal digits or '$' and hexadecimal digits.
#pragma once

#include <cstdint>

#include "document/pstring.h"

bool parseNumber(const PString& s, int32_t& value);
