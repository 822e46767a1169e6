// F and R: find a text in the body, and repeat the last find.
#pragma once

#include <cstdint>

#include "document/pstring.h"
#include "document/viewer_state.h"

constexpr uint8_t kFindTextMax = 28;

struct FindVars {
    PString findText;  // the text of the last find prompt confirmed, as typed
    PString findUpper; // findText with a-z made A-Z, for the scan
};
extern FindVars findVars;
inline PString& findText = findVars.findText;
inline PString& findUpper = findVars.findUpper;

// F (repeat false) asks for a text and looks for it from the start of the
// body; R (repeat true) looks for the same text after the last match.
void findCommand(ViewerState& s, bool repeat);

// The scan of F and R: from scanPos up to lastPos for findUpper, with
// matchIndex, findLength and searching set up. On a match searching is
// false and scanPos is the match's last character.
void scanForMatch(ViewerState& s);

// Draws the characters of the match just found again in attr, where the
// page drawing put them.
void highlightMatch(ViewerState& s, uint8_t attr);
