// The bottom row: the key bar, the More/End indicator with the line
// number, and two-second messages.
#pragma once

#include "document/pstring.h"
#include "document/viewer_state.h"

constexpr uint8_t kMessageAttr = 0xF0;
constexpr uint16_t kMessageMs = 2000;

void showKeyBar(ViewerState& s);
void showStatus(ViewerState& s);
void showMessage(ViewerState& s, const PString& message);
