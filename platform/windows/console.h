// The Windows console front end: the stand-in PC in a Windows console.
#pragma once

// Sets up the console and the machine to match it, then runs program on
// the machine; the program ends through the machine's exit. Answers an exit
// code only when the console is refused, before anything is drawn.
int runOnConsole(int argc, char** argv, void (*program)());
