// What a terminal can show, read from the environment: colour (none, the
// 16 ANSI colours, exact colours), UTF-8, background-colour erase, whether
// it is the Linux console, whether it repeats a character (REP), and
// whether it keeps a stack of window titles, whether it shows OSC 8
// hyperlinks. The
// terminal's own terminfo description decides colour where one is
// installed; a list of terminal families where none is.
#pragma once

#include "platform/terminal/renderer.h"
#include "platform/terminal/terminfo.h"

struct TerminalTraits {
    ColourDepth depth = ColourDepth::Ansi16;
    bool utf8 = false;
    bool backgroundErase = true;
    bool scrollErase = true; // a scroll brings rows in in the current background
    bool linuxConsole = false;
    bool repeat = false;
    bool titleStack = false; // the window title can be pushed and popped back
    bool alternateScreen = true; // false: GNU screen (off there by default), an entry with no smcup
    bool wheelControls = false;  // the wheel sends Ctrl-E and Ctrl-Y (st)
    bool hyperlinks = false;     // OSC 8 links are shown, and no unknown OSC is printed
};

// The variables that decide it; any may be null (unset).
struct TerminalEnvironment {
    const char* term = nullptr;
    const char* colorTerm = nullptr;
    const char* noColor = nullptr;
    const char* lcAll = nullptr, *lcCtype = nullptr, *lang = nullptr;
    const char* screenSession = nullptr; // STY: inside GNU screen
    const char* tmuxSession = nullptr;   // TMUX: inside tmux
    const char* xtermVersion = nullptr;  // XTERM_VERSION: xterm itself
    const char* vteVersion = nullptr;    // VTE_VERSION: a VTE terminal, e.g. 7006
    const char* kittyWindow = nullptr;   // KITTY_WINDOW_ID: kitty, whatever TERM says
    const char* termProgram = nullptr;   // TERM_PROGRAM: WezTerm, iTerm.app
    TerminfoPaths terminfo;              // TERMINFO, HOME, TERMINFO_DIRS

    // This process's environment.
    static TerminalEnvironment fromProcess();
};

TerminalTraits terminalTraits(const TerminalEnvironment& env);
