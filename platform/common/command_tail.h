// The command tail a DOS program is given, made from a process's arguments:
// for the terminal and the Windows console front ends.
#pragma once

// The words after the program's name, joined by single blanks; called once,
// and kept for the rest of the run.
const char* commandTail(int argc, char** argv);
