#include "platform/terminal/terminal_traits.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

bool startsWithNoCase(const char* s, const char* prefix) { return strncasecmp(s, prefix, std::strlen(prefix)) == 0; }

bool containsNoCase(const char* s, const char* part) {
    size_t n = std::strlen(part);
    for (; *s; s++)
        if (strncasecmp(s, part, n) == 0) return true;
    return false;
}

// Terminal families that show colour, for a TERM with no terminfo entry
// installed; a TERM naming colour counts too. Case does not matter
// (Eterm, mlterm and the like).
bool colourTerm(const char* term) {
    if (containsNoCase(term, "mono") || startsWithNoCase(term, "vt") || strcasecmp(term, "dumb") == 0) return false;
    if (containsNoCase(term, "color") || containsNoCase(term, "colour") || containsNoCase(term, "direct"))
        return true;
    static const char* const kFamilies[] = {
        "xterm", "rxvt", "screen", "tmux", "linux", "vte", "gnome", "konsole", "kitty", "alacritty", "foot",
        "st", "putty", "cygwin", "ansi", "wezterm", "contour", "mintty", "iterm", "eterm", "aterm", "cons25",
        "mlterm", "kterm", "terminator", "termite", "ghostty", "rio",
    };
    for (const char* f : kFamilies)
        if (startsWithNoCase(term, f)) return true;
    return false;
}

// REP is used only where it is known to repeat any glyph, box drawing
// included: xterm and VTE (0.54 on), directly, with an entry that lists
// `rep`. Not inside GNU screen or tmux, which stand between the program
// and the terminal (and XTERM_VERSION or VTE_VERSION stays set in them).
bool repeatKnown(const TerminalEnvironment& env, bool entryHasRep) {
    if (!entryHasRep || isSet(env.screenSession) || isSet(env.tmuxSession)) return false;
    if (isSet(env.xtermVersion)) return true;
    return isSet(env.vteVersion) && std::atoi(env.vteVersion) >= 5400;
}

// A title is set only where the old one comes back: the terminal keeps a
// stack of titles, as its entry's smcup and rmcup show, or as xterm itself
// (XTERM_VERSION) and kitty (xterm-kitty) do. Never through GNU screen or
// tmux, which keep titles of their own; nor in a VTE terminal: its stack
// gives back the title escape sequences set, empty where none did, and a
// terminal that shows VTE's title as it is (sakura) is left with none.
bool titleStackKnown(const TerminalEnvironment& env, const char* name, bool entryHasStack) {
    if (isSet(env.screenSession) || isSet(env.tmuxSession)) return false;
    if (isSet(env.xtermVersion) || std::strcmp(name, "xterm-kitty") == 0) return true;
    return entryHasStack && !isSet(env.vteVersion);
}

} // namespace

TerminalEnvironment TerminalEnvironment::fromProcess() {
    TerminalEnvironment e;
    e.term = std::getenv("TERM");
    e.colorTerm = std::getenv("COLORTERM");
    e.noColor = std::getenv("NO_COLOR");
    e.lcAll = std::getenv("LC_ALL");
    e.lcCtype = std::getenv("LC_CTYPE");
    e.lang = std::getenv("LANG");
    e.screenSession = std::getenv("STY");
    e.tmuxSession = std::getenv("TMUX");
    e.xtermVersion = std::getenv("XTERM_VERSION");
    e.vteVersion = std::getenv("VTE_VERSION");
    e.kittyWindow = std::getenv("KITTY_WINDOW_ID");
    e.termProgram = std::getenv("TERM_PROGRAM");
    e.terminfo.terminfo = std::getenv("TERMINFO");
    e.terminfo.home = std::getenv("HOME");
    e.terminfo.terminfoDirs = std::getenv("TERMINFO_DIRS");
    return e;
}

TerminalTraits terminalTraits(const TerminalEnvironment& env) {
    TerminalTraits t;
    const char* name = env.term ? env.term : "";
    TerminfoEntry entry;
    bool described = findTerminfo(name, env.terminfo, entry);
    bool colour = described ? entry.colors >= 8 : colourTerm(name);
    if (isSet(env.noColor) || !colour) t.depth = ColourDepth::Mono;
    else if (isSet(env.colorTerm) && (std::strcmp(env.colorTerm, "truecolor") == 0 || std::strcmp(env.colorTerm, "24bit") == 0))
        t.depth = ColourDepth::TrueColour;
    // The first of LC_ALL, LC_CTYPE, LANG that is set names the character set.
    const char* locale = isSet(env.lcAll) ? env.lcAll : isSet(env.lcCtype) ? env.lcCtype : isSet(env.lang) ? env.lang : "";
    t.utf8 = containsNoCase(locale, "UTF-8") || containsNoCase(locale, "utf8");
    // GNU screen erases in the default background, not the current one, and
    // so may any terminal whose entry has no `bce`. tmux keeps its own
    // screen, erased in the current background whatever the terminal does.
    // kitty erases in it but scrolls rows in in its default background.
    const bool tmux = isSet(env.tmuxSession);
    const bool screen = isSet(env.screenSession) || (std::strncmp(name, "screen", 6) == 0 && !tmux);
    const bool kitty = !tmux && !screen && (isSet(env.kittyWindow) || std::strncmp(name, "xterm-kitty", 11) == 0);
    t.backgroundErase = !screen && (tmux || kitty || !described || entry.backgroundErase);
    t.scrollErase = t.backgroundErase && !kitty;
    t.linuxConsole = std::strcmp(name, "linux") == 0;
    t.repeat = described && repeatKnown(env, entry.repeat);
    t.titleStack = !t.linuxConsole && titleStackKnown(env, name, described && entry.titleStack);
    // GNU screen keeps no alternate screen unless told to (`altscreen on`);
    // tmux, inside it or not, has one.
    t.alternateScreen = isSet(env.tmuxSession) || (!isSet(env.screenSession) && std::strncmp(name, "screen", 6) != 0 &&
                                                   (!described || entry.alternateScreen));
    // OSC 8 only where the terminal is known to show it: kitty, foot,
    // WezTerm, iTerm2, VTE from 0.50 on. Never through GNU screen or tmux
    // (VTE_VERSION stays set in them), nor on the Linux console.
    const char* program = isSet(env.termProgram) ? env.termProgram : "";
    t.hyperlinks = !screen && !tmux && !t.linuxConsole &&
                   (kitty || std::strncmp(name, "foot", 4) == 0 || std::strcmp(program, "WezTerm") == 0 ||
                    std::strcmp(program, "iTerm.app") == 0 || (isSet(env.vteVersion) && std::atoi(env.vteVersion) >= 5000));
    // st sends Ctrl-E and Ctrl-Y for the wheel (st, st-256color, st-meta...).
    t.wheelControls = name[0] == 's' && name[1] == 't' && (name[2] == 0 || name[2] == '-');
    return t;
}
