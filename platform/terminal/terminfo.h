// A terminal's compiled terminfo description, read without a terminal
// library: the entry is found on the usual search path and only the
// capabilities the front end uses are taken from it: the number of colours,
// whether it can repeat a character (`rep`), whether it erases in the
// current background (`bce`), and whether it keeps a stack of window titles
// (its `smcup` pushes the title, its `rmcup` pops it).
#pragma once

#include <cstddef>
#include <cstdint>

struct TerminfoEntry {
    int colors = -1;     // the `colors` number; -1 when the entry has none
    bool repeat = false; // the entry has the `rep` string
    bool backgroundErase = false; // the entry has the `bce` flag
    bool titleStack = false; // `smcup` holds CSI 22 ... t and `rmcup` CSI 23 ... t
    bool alternateScreen = false; // the entry has `smcup`
};

// Where entries are looked for, in this order: $TERMINFO, ~/.terminfo, each
// directory of $TERMINFO_DIRS, then the system's directories. Any pointer
// may be null; `system` ends with a null.
struct TerminfoPaths {
    const char* terminfo = nullptr;
    const char* home = nullptr;
    const char* terminfoDirs = nullptr;
    const char* const* system = kSystemDirs;

    static constexpr const char* kSystemDirs[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", nullptr};
};

// An environment variable that is set and not empty.
inline bool isSet(const char* v) { return v && *v; }

// Reads the compiled entry of `term`, in the legacy (16-bit numbers) or the
// extended (32-bit numbers) format. False when no readable, well-formed
// entry is found, or when `term` is not a plain name (a path, a dot file).
bool findTerminfo(const char* term, const TerminfoPaths& paths, TerminfoEntry& out);

// The same for the bytes of one compiled entry.
bool parseTerminfo(const uint8_t* bytes, size_t n, TerminfoEntry& out);
