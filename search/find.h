// F and R: find a text in the body, and repeat the last find.
#pragma once

#include <cstdint>

#include "document/pstring.h"
#include "document/viewer_state.h"

constexpr uint8_t kFindTextMax = 28;

// The case the find compares in: a-z as A-Z, and the PC's letters that have
// both cases, ç ü é ä å æ ö ñ, as Ç Ü É Ä Å Æ Ö Ñ; every other code as it is.
struct FindCaseTable {
    uint8_t upper[256];
};
constexpr FindCaseTable makeFindCaseTable() {
    FindCaseTable t{};
    for (int c = 0; c < 256; c++) t.upper[c] = uint8_t(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    constexpr uint8_t kPairs[][2] = {{0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
                                     {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};
    for (const auto& p : kPairs) t.upper[p[0]] = p[1];
    return t;
}
inline constexpr FindCaseTable kFindCase = makeFindCaseTable();
inline uint8_t findCase(uint8_t ch) { return kFindCase.upper[ch]; }

struct FindVars {
    PString findText;  // the text of the last find prompt confirmed, as typed
    PString findUpper; // findText in the find's case (findCase), for the scan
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
