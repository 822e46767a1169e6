// The main procedure: start-up, the key loop and the way out.
#pragma once

#include "document/viewer_state.h"

// The main procedure's state record, kept for the whole run.
extern ViewerState viewerState;

// Where `ravelin view --watch` keeps the top line of its view across a
// reload: the page it shares with the viewer it runs; null in any other run.
extern LineNumber* keptTopLine;

[[noreturn]] void viewerMain();
void drawTitle(ViewerState& s);
