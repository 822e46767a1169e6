// The terminal front end: the stand-in PC on a real POSIX terminal.
#pragma once

// Sets up the terminal and the machine to match it, then runs program on
// the machine; the program ends through the machine's exit. Answers an exit
// code only when the terminal is refused, before anything is drawn.
int runOnTerminal(int argc, char** argv, void (*program)());
