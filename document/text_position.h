// Text positions and line numbers. They are 32 bits wide: the large record
// carries up to 32 MiB of text and millions of lines; a standard record
// uses positions 1..10000 and lines 1..6998 of the same types.
#pragma once

#include <cstdint>

using TextPosition = uint32_t;
using LineNumber = uint32_t;
