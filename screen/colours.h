// The three drawing attributes, the nineteen built-in schemes and the
// colour argument.
#pragma once

#include <cstdint>

#include "document/viewer_state.h"

struct ColourScheme {
    uint8_t textAttr, styleAttr, barAttr;
};

constexpr uint8_t kSchemeCount = 19;
extern const ColourScheme colourSchemes[kSchemeCount];

struct ColourVars {
    uint8_t textAttr = 0, styleAttr = 0, barAttr = 0;
};
extern ColourVars colourVars;
inline uint8_t& textAttr = colourVars.textAttr;
inline uint8_t& styleAttr = colourVars.styleAttr;
inline uint8_t& barAttr = colourVars.barAttr;

void applyScheme(uint8_t n);
// The document's colours or scheme 0, then the colour argument; a bad
// argument ends the program with its message.
void chooseColours(ViewerState& s);
