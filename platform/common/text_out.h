// A document's text for an output that is no screen (a file, a pipe): what a
// program's main hands its front end, and the UTF-8 the front end writes.
#pragma once

#include <cstddef>
#include <cstdint>

// One run of the text's PC codes, in order: 13 (the line end) ends a line,
// 9 is a Tab, every other code a character of the PC set.
using TextRun = void (*)(const uint8_t* codes, size_t n, void* context);

struct DocumentText {
    // The document's header line lets its text be written out.
    bool allowed = false;
    // Gives the whole text, the title line first, as runs to `run`.
    void (*runs)(TextRun run, void* context) = nullptr;
};

// Where the UTF-8 goes: called with every full buffer and with the rest at
// the end; false stops the writing (the output is gone).
using Utf8Out = bool (*)(const char* bytes, size_t n, void* context);

// The text as UTF-8: each line ended by LF, a Tab as 8 blanks, each code as
// the Unicode character of its glyph (code 0 as a blank). False when `out`
// refused some of it.
bool writeTextUtf8(const DocumentText& text, Utf8Out out, void* context);
