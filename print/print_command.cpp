#include "print/print_command.h"

// Printing is not built yet: P does nothing beyond the key bar it redraws.
void printCommand(ViewerState&) {}
