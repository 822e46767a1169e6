#include "platform/terminal/terminal_traits.h"

#include <cstring>
#include <strings.h>

namespace {

bool set(const char* v) { return v && *v; }

bool startsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

bool containsNoCase(const char* s, const char* part) {
    size_t n = std::strlen(part);
    for (; *s; s++)
        if (strncasecmp(s, part, n) == 0) return true;
    return false;
}

// Terminal families that show colour; a TERM naming colour counts too.
bool colourTerm(const char* term) {
    if (containsNoCase(term, "mono") || startsWith(term, "vt") || std::strcmp(term, "dumb") == 0) return false;
    if (containsNoCase(term, "color") || containsNoCase(term, "colour") || containsNoCase(term, "direct"))
        return true;
    static const char* const kFamilies[] = {
        "xterm", "rxvt", "screen", "tmux", "linux", "vte", "gnome", "konsole", "kitty", "alacritty", "foot",
        "st", "putty", "cygwin", "ansi", "wezterm", "contour", "mintty", "iterm", "eterm", "aterm", "cons25",
    };
    for (const char* f : kFamilies)
        if (startsWith(term, f)) return true;
    return false;
}

} // namespace

TerminalTraits terminalTraits(const char* term, const char* colorTerm, const char* noColor, const char* lcAll,
                              const char* lcCtype, const char* lang, const char* screenSession,
                              const char* tmuxSession) {
    TerminalTraits t;
    const char* name = term ? term : "";
    if (set(noColor) || !colourTerm(name)) t.depth = ColourDepth::Mono;
    else if (set(colorTerm) && (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0))
        t.depth = ColourDepth::TrueColour;
    // The first of LC_ALL, LC_CTYPE, LANG that is set names the character set.
    const char* locale = set(lcAll) ? lcAll : set(lcCtype) ? lcCtype : set(lang) ? lang : "";
    t.utf8 = containsNoCase(locale, "UTF-8") || containsNoCase(locale, "utf8");
    // GNU screen erases in the default background, not the current one.
    t.backgroundErase = !set(screenSession) && !(startsWith(name, "screen") && !set(tmuxSession));
    t.linuxConsole = std::strcmp(name, "linux") == 0;
    return t;
}
