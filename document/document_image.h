// The document record as it is stored in the program image, byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint16_t kTextSize = 10000;

struct DocumentImage {
    uint8_t textLength[2];   // little-endian: text bytes in use
    uint8_t markerLength;    // always 5
    char marker[5];          // "ZZZZZ": lets the creator find the record
    uint8_t text[kTextSize]; // text position p is text[p - 1]; blanks after textLength
    uint8_t barColour;
    uint8_t textColour;
    uint8_t styleColour;
};

static_assert(sizeof(DocumentImage) == 10011, "the stored record is 10011 bytes");

// `ravelin view --watch` marks the copy of the template it runs: a 0 in the
// text's next-to-last byte, where every text leaves its line end or a blank,
// and in the last the descriptor of the page it keeps the view's top line
// in. That page is a memory file sealed at its size (F_SEAL_SEAL,
// F_SEAL_SHRINK, F_SEAL_GROW); the viewer maps nothing else.
constexpr int kKeptTopLineSeals = 0x0001 | 0x0002 | 0x0004;

// The colours of a record made without others: light cyan on a blinking
// (or, with bit 7 as intensity, light) blue bar, light green text and
// yellow styled text, on blue.
constexpr uint8_t kDefaultColours[3] = {0x9B, 0x1A, 0x1E}; // bar, text, style

inline uint16_t textLengthOf(const DocumentImage& image) {
    return uint16_t(image.textLength[0] | (image.textLength[1] << 8));
}

// A record holding the first 10000 bytes of text (blanks after them) and the
// three colours, as the creator writes it; the viewer only reads records.
inline DocumentImage makeDocumentImage(const uint8_t* text, size_t length, uint8_t bar, uint8_t textColour,
                                       uint8_t style) {
    DocumentImage r;
    size_t n = length < kTextSize ? length : kTextSize;
    r.textLength[0] = uint8_t(n & 0xFF);
    r.textLength[1] = uint8_t(n >> 8);
    r.markerLength = 5;
    std::memcpy(r.marker, "ZZZZZ", 5);
    std::memset(r.text, ' ', kTextSize);
    std::memcpy(r.text, text, n);
    r.barColour = bar;
    r.textColour = textColour;
    r.styleColour = style;
    return r;
}

// The record the running program shows; set once before the main procedure.
extern const DocumentImage* documentRecord;
