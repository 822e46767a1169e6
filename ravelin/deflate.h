// Deflate's stream form (zlib's wrapper round RFC 1951 blocks), written and
// read by ravelin for what a page carries compressed: its record and its
// first screen, which the page inflates with the browser's
// DecompressionStream or with its own inflater.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// `data` deflated: matches found over the last 32 KiB, in one block of
// codes made for it, in zlib's wrapper with its Adler-32 check.
std::string deflated(std::string_view data);

// The bytes a zlib stream holds; empty when it is not one, is cut short,
// holds a code no stream has, or fails its check.
std::optional<std::string> inflated(std::string_view stream);
