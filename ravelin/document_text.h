// A document text as the record holds it, and where each of its bytes came
// from, so that every check can name the line and column of the fault.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/document_image.h"
#include "ravelin/diagnostic.h"

struct SourcePlace {
    int line = 1;
    int column = 1;
};

struct DocumentText {
    std::string bytes;               // the text, final line end and trailing blank included
    std::vector<SourcePlace> places; // one per byte of `bytes`
    // The colours the source gives ({colours} in the readable form), else
    // the defaults.
    bool coloursGiven = false;
    uint8_t colours[3] = {kDefaultColours[0], kDefaultColours[1], kDefaultColours[2]};
};

// The places of a text that is its own source: lines split at LineEnd,
// columns counted in bytes from 1.
std::vector<SourcePlace> placesInText(const std::string& bytes);

// The limits every document keeps: the size of ravelin/document_limits.h (a
// text over 10000 bytes or 6998 body lines gets the large record), lines no
// wider than 80 columns, a header flag ended by a LineEnd.
// Warns of link markers that no Alt-digit reaches, and of a document with
// nothing to show.
void checkText(const DocumentText& text, const std::string& file, Diagnostics& out);

// Every link leads to a line of the document (refused: none, line 0, past
// the last line), and a menu line's digit stands where the digit keys find
// it (a warning names the key that stays dead).
void checkLinks(const DocumentText& text, const std::string& file, Diagnostics& out);

// The digits of a link that count: the viewer reads the first five.
constexpr size_t kTargetDigits = 5;
// The target of the link whose LinkMark is text[marker]: 0 when it has no
// digits; `digits` is the length of the whole run.
unsigned long linkTarget(const std::string& text, size_t marker, size_t& digits);

// Where each body line of a text starts (the record's index, 0-based): one
// entry per line, the unterminated last line included.
std::vector<size_t> bodyLineStarts(const std::string& text);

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
