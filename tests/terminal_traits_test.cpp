// What the terminal can show, from TERM and its terminfo entry: a table of
// TERM values, with an entry in a temporary terminfo directory (written in
// the legacy and the extended format, or compiled by tic where it is
// installed) and without one, to the colour depth and REP.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <csignal>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/terminal/terminal_traits.h"

namespace {

const char* const kNoSystemDirs[] = {nullptr};

// A compiled entry: the names, one boolean (or the 29 up to `bce`, set),
// `colors` (when >= 0), `rep` (at `repOffset` of the string table), and
// `smcup` and `rmcup` when given.
std::string compiledEntry(const std::string& names, int colors, bool rep, bool extended,
                          const std::string& smcup = "", const std::string& rmcup = "", bool bce = false,
                          int repOffset = 0) {
    std::string b;
    auto put16 = [&](int v) {
        b += char(v & 0xFF);
        b += char((v >> 8) & 0xFF);
    };
    const int numbers = 14, strings = 122;
    std::string table = rep ? std::string("%p1%c\x1b[%p2%{1}%-%db") + '\0' : std::string();
    int offsets[strings];
    for (int& o : offsets) o = -1;
    if (rep) offsets[121] = repOffset;
    for (auto [index, value] : {std::pair{28, &smcup}, std::pair{40, &rmcup}}) {
        if (value->empty()) continue;
        offsets[index] = int(table.size());
        table += *value + '\0';
    }
    put16(extended ? 01036 : 0432);
    put16(int(names.size()) + 1);
    const int bools = bce ? 29 : 1; // odd, so that the numbers need the pad byte
    put16(bools);
    put16(numbers);
    put16(strings);
    put16(int(table.size()));
    b += names;
    b += '\0';
    for (int i = 0; i < bools; i++) b += char(i == 28); // bce is the 29th
    if (b.size() % 2) b += '\0';
    for (int i = 0; i < numbers; i++) {
        int v = i == 13 ? colors : -1;
        put16(v);
        if (extended) put16(v < 0 ? 0xFFFF : v >> 16);
    }
    for (int i = 0; i < strings; i++) put16(offsets[i]);
    return b + table;
}

struct TerminfoDir {
    std::string root;
    TerminfoDir() {
        char dir[] = "/tmp/ravelin-terminfo-XXXXXX";
        root = mkdtemp(dir) ? dir : "";
    }
    ~TerminfoDir() { std::system(("rm -rf " + root).c_str()); }
    void add(const std::string& sub, const std::string& name, const std::string& bytes) {
        std::string dir = root + "/" + sub;
        mkdir(dir.c_str(), 0755);
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
    void add(const std::string& name, int colors, bool rep, bool extended = false) {
        add(name.substr(0, 1), name, compiledEntry(name + "|a test terminal", colors, rep, extended));
    }
};

TerminalEnvironment environment(const char* term, const std::string& terminfo) {
    TerminalEnvironment e;
    e.term = term;
    e.lang = "C.UTF-8";
    e.terminfo.terminfo = terminfo.c_str();
    e.terminfo.system = kNoSystemDirs;
    return e;
}

TEST(TerminalTraits, ColourDepthFromTheEntryElseFromTheName) {
    TerminfoDir dir;
    dir.add("mlterm", 8, false);
    dir.add("oddterm", 8, false);           // a name no list knows
    dir.add("xterm-color", -1, false);      // an entry that says no colour, whatever the name says
    dir.add("vt520", 16, false);            // and one that says colour
    dir.add("direct", 16777216, true, true); // the extended format: 32-bit numbers
    dir.add("e", "eight", compiledEntry("eight|legacy", 8, false, false));
    dir.add("65", "eterm-x", compiledEntry("eterm-x|in the hex directory", -1, false, false));
    dir.add("b", "broken", compiledEntry("broken|cut short", 8, false, false).substr(0, 30));
    struct Case {
        const char* term;
        const char* noColor;
        const char* colorTerm;
        ColourDepth depth;
    };
    const Case cases[] = {
        // with an entry
        {"mlterm", nullptr, nullptr, ColourDepth::Ansi16},
        {"oddterm", nullptr, nullptr, ColourDepth::Ansi16},
        {"xterm-color", nullptr, nullptr, ColourDepth::Mono},
        {"vt520", nullptr, nullptr, ColourDepth::Ansi16},
        {"direct", nullptr, nullptr, ColourDepth::Ansi16},
        {"direct", nullptr, "truecolor", ColourDepth::TrueColour},
        {"eight", nullptr, nullptr, ColourDepth::Ansi16},
        {"eterm-x", nullptr, nullptr, ColourDepth::Mono},
        {"mlterm", "1", nullptr, ColourDepth::Mono}, // NO_COLOR wins
        {"mlterm", "", nullptr, ColourDepth::Ansi16}, // set but empty: not set
        // without one: the families, in any case
        {"Eterm", nullptr, nullptr, ColourDepth::Ansi16},
        {"MLTERM", nullptr, nullptr, ColourDepth::Ansi16},
        {"xterm-256color", nullptr, "24bit", ColourDepth::TrueColour},
        {"rxvt-unicode", nullptr, nullptr, ColourDepth::Ansi16},
        {"vt100", nullptr, nullptr, ColourDepth::Mono},
        {"xterm-mono", nullptr, nullptr, ColourDepth::Mono},
        {"dumb", nullptr, nullptr, ColourDepth::Mono},
        {"unknown", nullptr, nullptr, ColourDepth::Mono},
        {"broken", nullptr, nullptr, ColourDepth::Mono}, // a broken entry counts as none
        {"../e/eight", nullptr, nullptr, ColourDepth::Mono}, // a path is no name
        {nullptr, nullptr, nullptr, ColourDepth::Mono},
        {"", nullptr, nullptr, ColourDepth::Mono},
    };
    for (const Case& c : cases) {
        TerminalEnvironment e = environment(c.term, dir.root);
        e.noColor = c.noColor;
        e.colorTerm = c.colorTerm;
        EXPECT_EQ(int(terminalTraits(e).depth), int(c.depth))
            << (c.term ? c.term : "(unset)") << " NO_COLOR=" << (c.noColor ? c.noColor : "(unset)");
    }
}

// The search path: $TERMINFO, ~/.terminfo, each of $TERMINFO_DIRS, then the
// system's directories; the first entry found counts.
TEST(TerminalTraits, TerminfoSearchPath) {
    TerminfoDir first, home, second, system;
    mkdir((home.root + "/.terminfo").c_str(), 0755);
    home.add(".terminfo/h", "hometerm", compiledEntry("hometerm", 8, false, false));
    second.add("dirsterm", 8, false);
    system.add("systerm", 8, false);
    system.add("hometerm", -1, false); // hidden by the one in ~/.terminfo
    first.add("systerm", -1, false);   // hides the system's
    const char* systemDirs[] = {system.root.c_str(), nullptr};
    std::string dirs = "/nonexistent::" + second.root;
    for (auto [term, found, colors] : {std::tuple{"hometerm", true, 8}, std::tuple{"dirsterm", true, 8},
                                       std::tuple{"systerm", true, -1}, std::tuple{"noterm", false, -1}}) {
        TerminfoPaths paths;
        paths.terminfo = first.root.c_str();
        paths.home = home.root.c_str();
        paths.terminfoDirs = dirs.c_str();
        paths.system = systemDirs;
        TerminfoEntry entry;
        EXPECT_EQ(findTerminfo(term, paths, entry), found) << term;
        EXPECT_EQ(entry.colors, colors) << term;
    }
}

// What is no regular file at an entry's path is as if missing, and the
// search goes on: a named pipe with no writer and a link to the terminal
// (read on a controlling terminal of its own, where a read would wait for
// a line) must not hold the lookup. Run in a child that is stopped when it
// takes longer than a second.
TEST(TerminalTraits, AnEntryThatIsNoRegularFileIsMissing) {
    TerminfoDir first, second;
    mkdir((first.root + "/p").c_str(), 0755);
    mkdir((first.root + "/t").c_str(), 0755);
    mkdir((first.root + "/z").c_str(), 0755);
    ASSERT_EQ(mkfifo((first.root + "/p/pipeterm").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/tty", (first.root + "/t/ttyterm").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (first.root + "/z/zeroterm").c_str()), 0);
    for (const char* term : {"pipeterm", "ttyterm", "zeroterm"}) second.add(term, 8, false);
    for (const char* term : {"pipeterm", "ttyterm", "zeroterm"}) {
        int master = -1;
        pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            TerminfoPaths paths;
            paths.terminfo = first.root.c_str();
            paths.terminfoDirs = second.root.c_str();
            paths.system = kNoSystemDirs;
            TerminfoEntry entry;
            _exit(findTerminfo(term, paths, entry) && entry.colors == 8 ? 0 : 1);
        }
        int status = -1;
        for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; i++) usleep(10000);
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << term << ": the lookup waits";
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << term << " status " << status;
        }
        close(master);
    }
}

// Entries compiled by the real compiler, legacy and extended format both.
TEST(TerminalTraits, EntriesCompiledByTic) {
    if (std::system("command -v tic >/dev/null 2>&1") != 0) GTEST_SKIP() << "tic is not installed";
    TerminfoDir dir;
    std::string source = dir.root + "/entries.src";
    std::ofstream(source) << "ticcolour|colour from tic,\n\tbce, colors#256, pairs#256, rep=%p1%c\\E[%p2%{1}%-%db,\n"
                             "ticdirect|direct colour from tic,\n\tcolors#0x1000000, pairs#0x10000,\n"
                             "ticmono|no colour from tic,\n\tcols#80,\n"
                             "tictitle|a title stack from tic,\n\tcolors#8, smcup=\\E[?1049h\\E[22;0;0t,"
                             " rmcup=\\E[?1049l\\E[23;0;0t, smso=\\E[7m,\n";
    std::string cmd = "tic -x -o " + dir.root + " " + source + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    TerminfoPaths paths;
    paths.terminfo = dir.root.c_str();
    paths.system = kNoSystemDirs;
    for (auto [term, colors, rep, stack] :
         {std::tuple{"ticcolour", 256, true, false}, std::tuple{"ticdirect", 0x1000000, false, false},
          std::tuple{"ticmono", -1, false, false}, std::tuple{"tictitle", 8, false, true}}) {
        TerminfoEntry entry;
        ASSERT_TRUE(findTerminfo(term, paths, entry)) << term;
        EXPECT_EQ(entry.colors, colors) << term;
        EXPECT_EQ(entry.repeat, rep) << term;
        EXPECT_EQ(entry.titleStack, stack) << term;
        EXPECT_EQ(entry.backgroundErase, std::string(term) == "ticcolour") << term;
    }
}

// REP only for the families known to repeat any glyph, with an entry that
// has `rep`, and never through GNU screen or tmux.
TEST(TerminalTraits, RepeatOnlyWhereKnown) {
    TerminfoDir dir;
    dir.add("xterm-256color", 256, true);
    dir.add("xterm-norep", 256, false);
    struct Case {
        const char* term;
        const char* xterm;
        const char* vte;
        const char* sty;
        const char* tmux;
        bool repeat;
    };
    const Case cases[] = {
        {"xterm-256color", "XTerm(379)", nullptr, nullptr, nullptr, true},
        {"xterm-256color", nullptr, "7006", nullptr, nullptr, true},
        {"xterm-256color", nullptr, "5000", nullptr, nullptr, false}, // an older VTE
        {"xterm-256color", nullptr, nullptr, nullptr, nullptr, false}, // a terminal of unknown family
        {"xterm-256color", "XTerm(379)", nullptr, "1234.pts-0", nullptr, false},
        {"xterm-256color", "XTerm(379)", nullptr, nullptr, "/tmp/tmux-0/default,1,0", false},
        {"xterm-norep", "XTerm(379)", nullptr, nullptr, nullptr, false},
        {"xterm-unlisted", "XTerm(379)", nullptr, nullptr, nullptr, false}, // no entry
    };
    for (const Case& c : cases) {
        TerminalEnvironment e = environment(c.term, dir.root);
        e.xtermVersion = c.xterm;
        e.vteVersion = c.vte;
        e.screenSession = c.sty;
        e.tmuxSession = c.tmux;
        EXPECT_EQ(terminalTraits(e).repeat, c.repeat)
            << c.term << " xterm " << (c.xterm ? c.xterm : "-") << " vte " << (c.vte ? c.vte : "-")
            << (c.sty ? " screen" : "") << (c.tmux ? " tmux" : "");
    }
}

// A title is pushed only where it comes back: an entry whose smcup pushes
// and rmcup pops the title, or xterm by name; never through screen or tmux,
// nor on the Linux console.
TEST(TerminalTraits, TitleStackFromTheEntryOrXtermsName) {
    TerminfoDir dir;
    auto add = [&](const std::string& name, const std::string& smcup, const std::string& rmcup) {
        dir.add(name.substr(0, 1), name, compiledEntry(name + "|a test terminal", 256, false, false, smcup, rmcup));
    };
    add("stacked", "\x1b[?1049h\x1b[22;0;0t", "\x1b[?1049l\x1b[23;0;0t");
    add("short-form", "\x1b[22t\x1b[?1049h", "\x1b[?1049l\x1b[23t");
    add("plain", "\x1b[?1049h", "\x1b[?1049l");
    add("push-only", "\x1b[?1049h\x1b[22;0t", "\x1b[?1049l");
    add("other-op", "\x1b[220t", "\x1b[230t"); // another window operation
    dir.add("linux", 8, false);
    struct Case {
        const char* term;
        const char* xterm;
        const char* tmux;
        bool stack;
        const char* vte = nullptr;
    };
    const Case cases[] = {
        {"stacked", nullptr, nullptr, false, "7006"}, // VTE: its stack gives back an empty title
        {"stacked", "XTerm(379)", nullptr, true, "7006"},
        {"plain", nullptr, nullptr, false, "7006"},
        {"xterm-kitty", nullptr, nullptr, true},       // kitty keeps one, its entry says nothing
        {"xterm-kitty", nullptr, "/tmp/tmux-0/default,1,0", false},
        {"stacked", nullptr, nullptr, true},
        {"short-form", nullptr, nullptr, true},
        {"plain", nullptr, nullptr, false},
        {"push-only", nullptr, nullptr, false},
        {"other-op", nullptr, nullptr, false},
        {"plain", "XTerm(379)", nullptr, true},        // xterm itself keeps one
        {"unlisted", "XTerm(379)", nullptr, true},     // with no entry at all
        {"unlisted", nullptr, nullptr, false},
        {"stacked", nullptr, "/tmp/tmux-0/default,1,0", false},
        {"linux", "XTerm(379)", nullptr, false},
    };
    for (const Case& c : cases) {
        TerminalEnvironment e = environment(c.term, dir.root);
        e.xtermVersion = c.xterm;
        e.tmuxSession = c.tmux;
        e.vteVersion = c.vte;
        EXPECT_EQ(terminalTraits(e).titleStack, c.stack)
            << c.term << (c.xterm ? " xterm" : "") << (c.tmux ? " tmux" : "") << (c.vte ? " vte" : "");
    }
}

// The alternate screen: missing where the entry has no smcup, and in GNU
// screen (by name or STY), unless tmux stands in between; the wheel as
// Ctrl-E and Ctrl-Y only in st.
TEST(TerminalTraits, AlternateScreenAndTheWheelsControls) {
    TerminfoDir dir;
    dir.add("s", "smcup", compiledEntry("smcup|with smcup", 8, false, false, "\x1b[?1049h", "\x1b[?1049l"));
    dir.add("nosmcup", 8, false);
    dir.add("st-256color", 256, false);
    struct Case {
        const char* term;
        const char* sty;
        const char* tmux;
        bool alternate, wheel;
    };
    const Case cases[] = {
        {"smcup", nullptr, nullptr, true, false},
        {"nosmcup", nullptr, nullptr, false, false},
        {"unlisted", nullptr, nullptr, true, false},
        {"screen", nullptr, nullptr, false, false},
        {"smcup", "1234.pts-0", nullptr, false, false},
        {"screen", nullptr, "/tmp/tmux-0/default,1,0", true, false},
        {"st-256color", nullptr, nullptr, false, true},
        {"st", nullptr, nullptr, true, true},
        {"stterm", nullptr, nullptr, true, false},
    };
    for (const Case& c : cases) {
        TerminalEnvironment e = environment(c.term, dir.root);
        e.screenSession = c.sty;
        e.tmuxSession = c.tmux;
        TerminalTraits t = terminalTraits(e);
        EXPECT_EQ(t.alternateScreen, c.alternate) << c.term << (c.sty ? " screen" : "") << (c.tmux ? " tmux" : "");
        EXPECT_EQ(t.wheelControls, c.wheel) << c.term;
    }
}


// `rep` counts only where its offset names a string inside the table: at
// its first byte and at its last, not one past it or beyond.
TEST(TerminalTraits, RepeatOffsetInsideTheStringTable) {
    const int table = int(std::string("%p1%c\x1b[%p2%{1}%-%db").size()) + 1;
    for (auto [offset, present] : {std::pair{0, true}, std::pair{table - 1, true}, std::pair{table, false},
                                   std::pair{table + 1, false}, std::pair{-1, false}}) {
        const std::string bytes = compiledEntry("reptest", 8, true, false, "", "", false, offset);
        TerminfoEntry entry;
        ASSERT_TRUE(parseTerminfo(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), entry)) << offset;
        EXPECT_EQ(entry.repeat, present) << "offset " << offset << " of " << table;
    }
}

// Erasing and scrolling are trusted to fill with the current background
// where the entry says `bce`, or tmux stands between (it erases its own
// screen so); kitty erases so but scrolls rows in in its default
// background, by its own entry's name or by KITTY_WINDOW_ID under another;
// GNU screen and an entry without `bce` are trusted with neither.
TEST(TerminalTraits, EraseAndScrollInTheBackgroundWhereKnown) {
    TerminfoDir dir;
    auto add = [&](const std::string& name, bool bce) {
        dir.add(name.substr(0, 1), name, compiledEntry(name + "|a test terminal", 256, false, false, "", "", bce));
    };
    add("xterm-256color", true);
    add("xterm-kitty", false);
    add("plainterm", false);
    add("screen-256color", false);
    struct Case {
        const char* term;
        const char* kitty;
        const char* tmux;
        const char* sty;
        bool erase, scroll;
    };
    const char* tmux = "/tmp/tmux-0/default,1,0";
    const Case cases[] = {
        {"xterm-256color", nullptr, nullptr, nullptr, true, true},
        {"xterm-kitty", nullptr, nullptr, nullptr, true, false},
        {"xterm-256color", "1", nullptr, nullptr, true, false},
        {"plainterm", nullptr, nullptr, nullptr, false, false},
        {"plainterm", nullptr, tmux, nullptr, true, true},
        {"xterm-256color", "1", tmux, nullptr, true, true}, // tmux inside kitty
        {"screen-256color", nullptr, nullptr, nullptr, false, false},
        {"xterm-256color", "1", nullptr, "1234.pts-0", false, false},
        {"unlisted", nullptr, nullptr, nullptr, true, true}, // no entry: as most terminals do
    };
    for (const Case& c : cases) {
        TerminalEnvironment e = environment(c.term, dir.root);
        e.kittyWindow = c.kitty;
        e.tmuxSession = c.tmux;
        e.screenSession = c.sty;
        const TerminalTraits t = terminalTraits(e);
        const std::string what = std::string(c.term) + (c.kitty ? " kitty" : "") + (c.tmux ? " tmux" : "") +
                                 (c.sty ? " screen" : "");
        EXPECT_EQ(t.backgroundErase, c.erase) << what;
        EXPECT_EQ(t.scrollErase, c.scroll) << what;
    }
}

} // namespace
