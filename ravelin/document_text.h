// A document text as the record holds it, and where each of its bytes came
// from, so that every check can name the line and column of the fault.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ravelin/diagnostic.h"

struct SourcePlace {
    int line = 1;
    int column = 1;
};

struct DocumentText {
    std::string bytes;               // the text, final line end and trailing blank included
    std::vector<SourcePlace> places; // one per byte of `bytes`
};

// The places of a text that is its own source: lines split at LineEnd,
// columns counted in bytes from 1.
std::vector<SourcePlace> placesInText(const std::string& bytes);

// The limits every record keeps: at most 32 MiB (a text over 10000 bytes or
// 6998 body lines gets the large record), lines no wider than 80 columns, a
// header flag ended by a LineEnd.
// Warns of link markers that no Alt-digit reaches.
void checkText(const DocumentText& text, const std::string& file, Diagnostics& out);

// Screen columns of one line's bytes: a Tab is 8, style codes, a link marker
// and the digits that follow it are none, every other byte is one.
class ColumnCounter {
public:
    // Adds one byte; returns the columns it takes.
    int add(uint8_t ch);
    void newLine() { inLink_ = false; }

private:
    bool inLink_ = false;
};
