// The page loop of a print job: the chosen stretch of text, character by
// character, with page headers, form feeds and pauses on the printer, and
// Esc to cancel.
#pragma once

#include <cstdint>

#include "document/viewer_state.h"

struct PrintRange {
    TextPosition rangeStart = 0; // first text position printed
    TextPosition rangeEnd = 0;   // last text position printed, inclusive
    bool pauseEachPage = false;
};

// The page number right-aligned in 73 columns, a full stop, the line end,
// and five empty lines.
void printPageHeader(ViewerState& s);
// Runs the loop and closes the print stream on every way out.
void pageLoop(ViewerState& s, const PrintRange& range);
