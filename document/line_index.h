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
void buildLineIndex(ViewerState& s, TextPosition textLength);
// The same from a large record (document/large_record.h) of `size` bytes:
// its figures and index as written, and the links of lines 1 to 99. The
// text may be read to the record's end, where the anchors' list can follow.
void buildLargeLineIndex(ViewerState& s, const uint8_t* record, size_t size);

// Where line n begins: lineStart[n] of a standard record; for a large record
// the entry of n's block and a scan of the lines before n in it. Past the
// last line, a position past the text.
TextPosition lineStartOf(const ViewerState& s, LineNumber n);
// The greatest line m (1..lineCount) with lineStartOf(m) <= p.
LineNumber lineHolding(const ViewerState& s, TextPosition p);
