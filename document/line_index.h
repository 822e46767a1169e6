// The header line and the line index, built once at start-up.
#pragma once

#include <cstdint>

#include "document/viewer_state.h"

struct DocumentVars {
    bool printAllowed = false;
    bool fileAllowed = false;
    uint8_t linkCount = 0;
};
extern DocumentVars documentVars;
inline bool& printAllowed = documentVars.printAllowed;
inline bool& fileAllowed = documentVars.fileAllowed;
inline uint8_t& linkCount = documentVars.linkCount;

// Reads the header line and fills lastPos, bodyStart, pos, lineStart,
// linkPos and lineCount of the state, and the three variables above.
void buildLineIndex(ViewerState& s, uint16_t textLength);
