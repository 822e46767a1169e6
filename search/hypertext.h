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

// The key just read (lastKey, extendedKey) when it is one of those above
// and the document has links or anchors; any other key does nothing.
void hypertextKey(ViewerState& s);
