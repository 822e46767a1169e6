// The figures of one record: what `ravelin info` prints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LinkFigure {
    int bodyLine;       // the body line the marker stands in
    std::string target; // the digits after it
    int altKey;         // 1..9, or 0 when no Alt-digit reaches it
    unsigned targetLine = 0; // the line it leads to, or 0 when it leads to none
    std::string words;       // the first words of that line, as UTF-8
};

struct RecordFigures {
    unsigned textLength = 0;
    char headerFlag = 0; // '#', 'f', 'p', or 0 for none
    unsigned titleBytes = 0;
    unsigned titleColumns = 0;
    unsigned bodyStart = 1;
    unsigned lineCount = 0;
    std::vector<uint8_t> styleCodes;    // in order of code
    std::vector<uint8_t> otherControls; // bytes 0x00..0x1F and 0x7F shown as glyphs, in order of code
    unsigned widestLine = 0;            // body lines only, in screen columns
    std::vector<LinkFigure> links;
    uint8_t colours[3] = {0, 0, 0}; // bar, text, style
};

// Figures of a text (its textLength bytes) as the viewer reads it.
RecordFigures figuresOf(const std::string& text, const uint8_t colours[3]);

// Names of the style codes: "BoldOn", "UnderlineOff", ...
const char* styleCodeName(uint8_t code);

// One "name: value" line per figure, for people and for scripts.
std::string formatFigures(const RecordFigures& f);
