// What a terminal can show, read from the environment: colour (none, the
// 16 ANSI colours, exact colours), UTF-8, background-colour erase, and
// whether it is the Linux console.
#pragma once

#include "platform/terminal/renderer.h"

struct TerminalTraits {
    ColourDepth depth = ColourDepth::Ansi16;
    bool utf8 = false;
    bool backgroundErase = true;
    bool linuxConsole = false;
};

// Any argument may be null (the variable is unset).
TerminalTraits terminalTraits(const char* term, const char* colorTerm, const char* noColor, const char* lcAll,
                              const char* lcCtype, const char* lang, const char* screenSession,
                              const char* tmuxSession);
