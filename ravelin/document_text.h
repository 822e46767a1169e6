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

// The place of each byte of a text, kept as runs: a run's bytes stand one
// column after another on one source line. A text of many megabytes has
// about as many runs as lines, not a place for every byte.
class SourcePlaces {
public:
    // The place of the next byte.
    void push_back(const SourcePlace& p) { add(p, 1); }
    // `n` more bytes, all at one place (a link's digits, a character written
    // as several).
    void append(size_t n, const SourcePlace& p);
    // The places of bytes `first` to `last` (not included) of `other`.
    void append(const SourcePlaces& other, size_t first, size_t last);
    SourcePlace operator[](size_t i) const;
    SourcePlace back() const { return (*this)[size_ - 1]; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    struct Run {
        size_t byte; // its first byte
        SourcePlace at;
    };
    // `n` bytes one column after another from `p`: on the way of every byte
    // read, so kept here to be inlined.
    void add(const SourcePlace& p, size_t n) {
        if (n == 0) return;
        if (runs_.empty() || runs_.back().at.line != p.line || p.column <= runs_.back().at.column ||
            size_t(p.column - runs_.back().at.column) != size_ - runs_.back().byte)
            runs_.push_back(Run{size_, p});
        size_ += n;
    }
    std::vector<Run> runs_;
    size_t size_ = 0;
};

struct DocumentText {
    std::string bytes;   // the text, final line end and trailing blank included
    SourcePlaces places; // one per byte of `bytes`
    // The colours the source gives ({colours} in the readable form), else
    // the defaults.
    bool coloursGiven = false;
    uint8_t colours[3] = {kDefaultColours[0], kDefaultColours[1], kDefaultColours[2]};
    // The contents list of the named anchors (ravelin/contents_list.h), which
    // the record carries after the text; empty when there are none.
    std::string contents;
};

// The places of a text that is its own source: lines split at LineEnd,
// columns counted in bytes from 1.
SourcePlaces placesInText(const std::string& bytes);

// The limits every document keeps: the size of ravelin/document_limits.h (a
// text over 10000 bytes or 6998 body lines gets the large record), lines no
// wider than 80 columns, a header flag ended by a LineEnd.
// Warns of link markers that no Alt-digit reaches, and of a document with
// nothing to show.
void checkText(const DocumentText& text, const std::string& file, Diagnostics& out);

// A link that leads to no line of the document (no digits, line 0, past the
// last line) is kept with a warning, since the viewer has an answer for it
// (the bell and "Invalid line number"); `strict` refuses it. A menu line's
// digit stands where the digit keys find it (a warning names the key that
// stays dead).
void checkLinks(const DocumentText& text, const std::string& file, Diagnostics& out, bool strict = false);

// The digits of a link that count in the record `text` gets
// (document/large_record.h's linkTargetDigits, as the viewer reads them).
size_t countedDigits(const std::string& text, size_t lineCount);
// The target of the link whose LinkMark is text[marker], of its first
// `counted` digits: 0 when it has no digits; `digits` is the length of the
// whole run.
unsigned long linkTarget(const std::string& text, size_t marker, size_t counted, size_t& digits);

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
