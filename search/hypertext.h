// The keys a document with links or anchors adds, each one a key that has
// no effect otherwise: Tab and Shift-Tab select the links on the screen,
// Enter follows the selected one, Backspace and Alt-Left go back after a
// jump and Alt-Right forward again, G goes to a line.
// A document with neither links nor anchors never reaches them.
#pragma once

#include <cstdint>

#include "document/viewer_state.h"

struct HypertextVars {
    uint8_t known = 0; // 0 not yet looked at, 1 links or anchors, 2 neither
};
extern HypertextVars hypertextVars;

// Marks the words of the link at `mark` for the highlight (litFrom, litTo):
// the words in the style pair after its number, or without one the rest of
// its line up to a style code or another link.
void litLinkWords(ViewerState& s, TextPosition mark);
// The key just read (lastKey, extendedKey) when it is one of those above
// and the document has links or anchors; any other key does nothing.
void hypertextKey(ViewerState& s);
