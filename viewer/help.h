// F1: the help window.
#pragma once

#include "document/viewer_state.h"

void showHelp(ViewerState& s);
