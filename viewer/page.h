// The text rows: one line, a whole page, and a one-row scroll.
#pragma once

#include <cstdint>

#include "document/viewer_state.h"

// The characters from litFrom up to litTo are drawn in this attribute.
constexpr uint8_t kSelectedAttr = 0x70;

void drawLine(ViewerState& s, uint8_t row);
void drawPage(ViewerState& s);
void scrollText(ViewerState& s, bool back);
