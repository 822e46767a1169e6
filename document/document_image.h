// The document record as it is stored in the program image, byte for byte.
#pragma once

#include <cstdint>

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

inline uint16_t textLengthOf(const DocumentImage& image) {
    return uint16_t(image.textLength[0] | (image.textLength[1] << 8));
}

// The record the running program shows; set once before the main procedure.
extern const DocumentImage* documentRecord;
