// P: the print dialog and the page loop.
#pragma once

#include "document/viewer_state.h"

void printCommand(ViewerState& s);
