// The typographic characters a word processor or a web page puts in a text
// and code page 437 has no glyph for: dashes, curly quotes, the ellipsis,
// the signs for copyright and trade marks, spaces of other widths. The
// readable form writes each as its nearest CP437 form, with a warning;
// --strict refuses them.
#pragma once

// The bytes that stand for `ch`, or null when it is no such character. The
// bytes are printable ASCII, or none at all for an invisible character.
const char* nearestForm(char32_t ch);
