// The Windows console front end: the stand-in PC in a Windows console.
#pragma once

#include "platform/common/text_out.h"

// Sets up the console and the machine to match it, then runs program on
// the machine; the program ends through the machine's exit. Answers an exit
// code only when the console is refused, before anything is drawn. An
// output that is no console (a file, a pipe) gets `text` instead, when the
// document allows it.
int runOnConsole(int argc, char** argv, void (*program)(), const DocumentText& text);
