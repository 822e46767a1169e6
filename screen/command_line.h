// The program's parameters: the words of the DOS command tail, separated
// by blanks or control characters.
#pragma once

#include <cstdint>

#include "document/pstring.h"

uint8_t paramCount();
PString paramStr(uint8_t index); // 1-based; empty when there is no such word
