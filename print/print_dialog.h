// The questions of the print dialog on the bottom row: prompts in yellow on
// blue over the key bar, yes/no questions, the page-length entry, and the
// printer status test.
#pragma once

#include <cstdint>

#include "document/pstring.h"
#include "document/viewer_state.h"


// Writes text at column 1 of the bottom row in yellow on blue; the rest of
// the row stays as it is.
void showPrompt(const PString& text);
// Reads character keys until one of the two letters or Esc (extended keys
// are passed over); gives back the upper-cased key.
uint8_t askChoice(uint8_t first, uint8_t second);
// text, " ? (Y/N) ", and keys until Y or N; the key bar again; true for Y.
bool askYesNo(ViewerState& s, const PString& text);
void showPrinting();
// The BIOS status of the first printer: not busy and selected, with paper
// and no I/O error.
bool printerReady();
// Asks for the printer page length until it is 13..199 and sets it; false
// when the reader gives up with Esc, with the page length unchanged.
bool pageLengthEntry(ViewerState& s);
