// The viewer's state record, owned by the main procedure for the whole run.
// It lives with the document because the index build fills it; every layer
// above receives it by reference.
#pragma once

#include <cstdint>

#include "document/document_image.h"
#include "document/pstring.h"
#include "document/text_position.h"

// The fixed tables. Both records use the same 7000 entries of lineStart: a
// standard record holds the start of every line there, a large record the
// start of every 2^indexShift-th line, as its creator wrote them (see
// document/large_record.h). One template serves both, and nothing at start-up
// is sized from the text or touches more of it than the first 99 lines.
constexpr uint16_t kLineStarts = 7000;
constexpr uint16_t kMaxLines = 6998; // leaves room for the two entries after the last line
constexpr uint8_t kLinkSlots = 9;

// The text area read with 1-based text positions.
struct TextRef {
    const uint8_t* bytes = nullptr;
    uint8_t operator[](TextPosition p) const { return bytes[p - 1]; }
};

struct ViewerState {
    TextPosition matchPos = 0;
    uint16_t matchIndex = 0;
    uint8_t findLength = 0;
    bool lineStarted = false;
    uint8_t startAttr = 0;
    uint32_t pageNo = 0;
    TextPosition bodyStart = 0;
    uint16_t column = 0;
    TextRef text;
    LineNumber linesOnPage = 0;
    LineNumber lineNo = 0;
    TextPosition scanPos = 0;
    LineNumber lineCount = 0;
    TextPosition pos = 0;
    TextPosition lastPos = 0;
    PString argText;
    uint8_t lastKey = 0;
    TextPosition lineStart[kLineStarts + 1] = {}; // indexed 1..7000
    bool searching = false;
    uint8_t pageLength = 0;
    TextPosition linkPos[kLinkSlots + 1] = {};    // indexed 1..9
    // A large record: lineStart holds every 2^indexShift-th line, and the
    // text may be read up to textEnd (kTextSize for a standard record).
    bool largeText = false;
    uint8_t indexShift = 0;
    TextPosition textEnd = 0;
    // The LinkMark Tab chose, whose words litFrom..litTo are drawn in the
    // highlight; any row drawn afterwards ends the choice.
    TextPosition selected = 0, litFrom = 0, litTo = 0;
};
