// The way back after a jump, as a browser keeps it: the top lines the jumps
// left, the page shown, and the pages gone back from, which a new jump
// forgets. Every jump (a link, a menu pick, go-to-line) remembers its page.
#pragma once

#include <cstdint>

#include "document/viewer_state.h"

constexpr uint8_t kPlacesKept = 64; // the jumps Backspace can go back over

struct HistoryVars {
    LineNumber places[kPlacesKept + 1] = {}; // top lines: back, then the page shown, then forward
    uint8_t back = 0; // places before the page shown
    uint8_t kept = 0; // places in use, forward ones included
};
extern HistoryVars historyVars;

// The top line of the page shown, and the page shown from line `top`.
LineNumber topLineShown(const ViewerState& s);
void showFromLine(ViewerState& s, LineNumber top);
// The top line of the page shown goes into the history: a jump leaves it.
void rememberPlace(ViewerState& s);
// Back to the page the last jump left, or with `forward` on again to the one
// gone back from; nothing when there is none.
void goBack(ViewerState& s, bool forward);
