// Links: the digit keys pick a menu item on the page, Alt-digits reach the
// recorded links and the main menu.
#pragma once

#include <cstdint>

#include "document/viewer_state.h"

void menuPick(ViewerState& s, uint8_t digit);
void mainMenuPick(ViewerState& s, uint8_t n);
