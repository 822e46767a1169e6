// Print character output: every character of a print job becomes bytes on
// the print stream, with Epson printer codes for the styles on the printer,
// and the styles dropped or kept as they are in a file.
#pragma once

#include <cstdint>

#include "document/pstring.h"
#include "platform/pc.h"

struct PrintVars {
    bool toFile = false;      // the job writes to a file; false for the printer
    bool epsonCodes = false;  // the styles go to the printer as Epson codes
    bool styleToFile = false; // the style codes go into the file as they are
    bool writeError = false;  // the stream failed for the character just sent
    bool screenOnly = false;  // the job prints the lines on screen
    TextFile printStream;     // open while a print job runs
};
extern PrintVars printVars;
inline bool& toFile = printVars.toFile;
inline bool& epsonCodes = printVars.epsonCodes;
inline bool& styleToFile = printVars.styleToFile;
inline bool& writeError = printVars.writeError;
inline bool& screenOnly = printVars.screenOnly;
inline TextFile& printStream = printVars.printStream;

// The printer codes: the escape that begins a control sequence, and the form feed.
constexpr uint8_t PrinterEscape = 27;
constexpr uint8_t FormFeed = 12;

// The printer's control sequence for one style code: the bytes after ESC.
struct PrinterCode {
    uint8_t styleCode;
    uint8_t length;
    uint8_t bytes[2];
};
extern const PrinterCode PrinterCodes[6];

// ESC and the sequence in one write operation when epsonCodes is on.
void sendPrinterCode(const PString& sequence);
// One document character to the print stream; sets writeError.
void sendChar(uint8_t ch);
// One write operation of raw bytes to the print stream.
void sendBytes(const uint8_t* bytes, uint16_t n);
// A line end: 13, 10.
void sendLineEnd();
