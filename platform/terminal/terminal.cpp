// The program on a terminal: the refusals, what the terminal can show
// (colour, UTF-8), the stand-in PC set up to match, and the run.
#include "platform/terminal/terminal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "platform/machine.h"
#include "platform/terminal/session.h"
#include "platform/terminal/terminal_host.h"
#include "platform/terminal/terminal_traits.h"

int runOnTerminal(int argc, char** argv, void (*program)()) {
    const char* name = argc > 0 ? argv[0] : "viewer";
    if (!isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "%s: standard output is not a terminal\n", name);
        return 1;
    }
    int rows = 0, columns = 0;
    if (!session::open() || !session::size(rows, columns)) {
        std::fprintf(stderr, "%s: no terminal to read keys from\n", name);
        return 1;
    }
    if (rows < 24 || columns < 80) {
        std::fprintf(stderr, "%s: the terminal is %d x %d; it must be at least 80 x 24\n", name, columns, rows);
        return 1;
    }

    TerminalTraits traits = terminalTraits(TerminalEnvironment::fromProcess());
    TerminalSettings settings;
    settings.render.depth = traits.depth;
    settings.render.utf8 = traits.utf8;
    settings.render.backgroundErase = traits.backgroundErase;
    settings.linuxConsole = traits.linuxConsole;
    settings.render.linuxConsole = traits.linuxConsole;
    settings.render.repeat = traits.repeat;
    settings.rows = rows;
    settings.columns = columns;

    static std::string tail; // the command tail, as DOS passes it: the words joined by blanks
    for (int i = 1; i < argc; i++) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    PcConfig config;
    bool mono = traits.depth == ColourDepth::Mono;
    config.adapter = mono ? PcAdapter::VgaMono : PcAdapter::VgaColour;
    config.videoMode = mono ? 7 : 3;
    config.rows = uint8_t(rows > kVideoRows ? kVideoRows : rows);
    config.commandTail = tail.c_str();

    static TerminalHost* host = new TerminalHost(settings);
    session::installSignalHandlers();
    session::enterRawMode();
    pcReset(config, host);
    program(); // ends through the host's exit
    pcExit(0);
}
