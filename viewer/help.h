// F1: the help window over the middle of the page.
#pragma once

#include "document/viewer_state.h"

// Draws the window with its shadow, waits for any key (every byte of it
// and of keys typed ahead is used up), then draws the same page again.
void showHelp(ViewerState& s);
