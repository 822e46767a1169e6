#include "viewer/help.h"

// The help window is not built yet: F1 does nothing.
void showHelp(ViewerState&) {}
