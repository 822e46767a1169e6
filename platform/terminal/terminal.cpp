#include "platform/terminal/terminal.h"

#include <cstdio>

// The terminal front end is not built yet: the program says so and ends.
int runOnTerminal(const DocumentImage&, int, char** argv) {
    std::fprintf(stderr, "%s: this build has no terminal front end yet\n", argv[0]);
    return 1;
}
