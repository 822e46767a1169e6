// The document's text for a reader off the screen (a file, a pipe, a screen
// reader): the title line, then the body lines, as the screen shows them but
// without the style codes and with each link marker hidden together with its
// digits. The front ends turn it into the characters of their own system.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/document_image.h"

// Whether the header line lets the text leave the program as a file: flag 'f'.
bool textOutAllowed(const uint8_t* text, size_t textLength);

// One run of the text's codes, in order: LineEnd ends a line (every line,
// the last included, ends with one), Tab stays a Tab, every other byte is a
// character of the PC set to show as its glyph.
using PlainTextRun = void (*)(const uint8_t* codes, size_t n, void* context);

// The text of the `textLength` bytes at `text` (text position p at
// text[p - 1]) as runs, which point into the text itself. A record that is
// not well-formed is read as far as it is sound, as the index build reads it.
void plainTextRuns(const uint8_t* text, size_t textLength, PlainTextRun run, void* context);

inline bool textOutAllowed(const DocumentImage& record) {
    return textOutAllowed(record.text, textLengthOf(record));
}
inline void plainTextRuns(const DocumentImage& record, PlainTextRun run, void* context) {
    plainTextRuns(record.text, textLengthOf(record), run, context);
}
