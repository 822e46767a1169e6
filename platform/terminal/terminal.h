// The terminal front end: the stand-in PC on a real POSIX terminal.
#pragma once

#include "platform/common/text_out.h"

// Sets up the terminal and the machine to match it, then runs program on
// the machine; the program ends through the machine's exit. Answers an exit
// code only when the terminal is refused, before anything is drawn. When
// standard output is no terminal, the document's text goes there instead,
// where the document allows it (its colour argument checked all the same).
int runOnTerminal(int argc, char** argv, void (*program)(), const DocumentText& text);
