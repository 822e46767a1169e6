// The main procedure: start-up, the key loop and the way out.
#pragma once

#include "document/viewer_state.h"

// The main procedure's state record, kept for the whole run.
extern ViewerState viewerState;

[[noreturn]] void viewerMain();
void drawTitle(ViewerState& s);
