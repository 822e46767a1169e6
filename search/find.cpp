#include "search/find.h"

FindVars findVars;

// Find is not built yet: F and R do nothing.
void findCommand(ViewerState&, bool) {}
