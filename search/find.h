// F and R: find a text in the body, and repeat the last find.
#pragma once

#include "document/pstring.h"
#include "document/viewer_state.h"

struct FindVars {
    PString findText;
};
extern FindVars findVars;
inline PString& findText = findVars.findText;

void findCommand(ViewerState& s, bool repeat);
