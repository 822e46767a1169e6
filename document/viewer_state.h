// The viewer's state record, owned by the main procedure for the whole run.
// It lives with the document because the index build fills it; every layer
// above receives it by reference.
#pragma once

#include <cstdint>

#include "document/document_image.h"
#include "document/pstring.h"

constexpr uint16_t kLineStarts = 7000;
constexpr uint16_t kMaxLines = 6998; // leaves room for the two entries after the last line
constexpr uint8_t kLinkSlots = 9;

// The text area read with 1-based text positions.
struct TextRef {
    const uint8_t* bytes = nullptr;
    uint8_t operator[](uint16_t p) const { return bytes[p - 1]; }
};

struct ViewerState {
    uint16_t matchPos = 0;
    uint16_t matchIndex = 0;
    uint8_t findLength = 0;
    bool lineStarted = false;
    uint8_t startAttr = 0;
    uint16_t pageNo = 0;
    uint16_t bodyStart = 0;
    uint16_t column = 0;
    TextRef text;
    uint16_t linesOnPage = 0;
    uint16_t lineNo = 0;
    uint16_t scanPos = 0;
    uint16_t lineCount = 0;
    uint16_t pos = 0;
    uint16_t lastPos = 0;
    PString argText;
    uint8_t lastKey = 0;
    uint16_t lineStart[kLineStarts + 1] = {}; // indexed 1..7000
    bool searching = false;
    uint8_t pageLength = 0;
    uint16_t linkPos[kLinkSlots + 1] = {};    // indexed 1..9
};
