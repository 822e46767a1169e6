#include "search/links.h"

// Links are not built yet: the digit and Alt-digit keys do nothing.
void menuPick(ViewerState&, uint8_t) {}
void mainMenuPick(ViewerState&, uint8_t) {}
