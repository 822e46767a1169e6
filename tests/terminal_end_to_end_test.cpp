// The programs in a pseudo-terminal: the terminal's modes are the same
// after every way out, signals and faults included; the refusals and the
// colour message; and each of the nine document programs, replayed on a
// terminal model, shows its own record through the keys a reader uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <poll.h>
#include <pty.h>
#include <set>
#include <string>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/pty_run.h"
#include "tests/ravelin_test_support.h"
#include "tests/term_model.h"

namespace {

// The programs under test: those of this build, or another system's in
// RAVELIN_TEST_PROGRAM_DIR, each run through RAVELIN_TEST_RUNNER (an
// emulator: qemu-aarch64-static, wine) when that is set.
std::string programDir() {
    const char* dir = std::getenv("RAVELIN_TEST_PROGRAM_DIR");
    return dir && *dir ? dir : PROGRAM_DIR;
}

const char* runner() {
    const char* r = std::getenv("RAVELIN_TEST_RUNNER");
    return r && *r ? r : nullptr;
}

// A document program on a pseudo-terminal, as a reader starts it: the
// terminal's settings are read before it starts, for telling that it gives
// them back.
struct ProgramRun : PtyRun {
    termios before{};
    std::string sttyBefore; // `stty -g` before the program started

    // Starts a program (the sample unless named) on a pseudo-terminal of the
    // given size, with NO_COLOR (set, empty unless given), RAVELIN_LPT1 when
    // `printer` is given, and one more variable (TERM=... names another terminal).
    ProgramRun(int columns_, int rows_, const char* arg = nullptr, const char* noColor = nullptr,
               const char* program = nullptr, const char* printer = nullptr, const char* extraVar = nullptr)
        : PtyRun(argvOf(program, arg), envOf(noColor, printer, extraVar), Start{columns_, rows_, true, true}) {
        tcgetattr(master, &before); // the pseudo-terminal's modes as the program finds them
        sttyBefore = sttyG();
        release();
    }
    static std::vector<std::string> argvOf(const char* program, const char* arg) {
        std::vector<std::string> argv;
        if (runner()) argv.push_back(runner());
        argv.push_back(program ? program : programDir() + "/sample");
        if (arg) argv.push_back(arg);
        return argv;
    }
    static std::vector<std::string> envOf(const char* noColor, const char* printer, const char* extraVar) {
        std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8",
                                        std::string("NO_COLOR=") + (noColor ? noColor : "")};
        if (extraVar && std::strncmp(extraVar, "TERM=", 5) == 0) env[0] = extraVar; // another terminal
        else if (extraVar) env.push_back(extraVar);
        if (printer) env.push_back(std::string("RAVELIN_LPT1=") + printer);
        // What a runner needs of the test's own environment (wine: its prefix).
        for (const char* name : {"PATH", "HOME", "WINEPREFIX", "WINEDEBUG"})
            if (runner() && std::getenv(name)) env.push_back(std::string(name) + "=" + std::getenv(name));
        return env;
    }
    // Reads output until `text` shows after `from` (true) or a second passes
    // (twenty under an emulator).
    bool readUntil(const std::string& text, size_t from = 0) {
        return PtyRun::readUntil(text, from, runner() ? 20000 : 1000);
    }
    // Waits for the program's end (three seconds, ten under an emulator):
    // its wait status, or -1.
    int finish() { return PtyRun::finish(runner() ? 10000 : 3000); }
    int exitCode() { return PtyRun::exitCode(runner() ? 10000 : 3000); }
    // Reads until the program has been quiet for 50 ms (300 under an
    // emulator, which takes longer to answer a key).
    void settle() { drain(runner() ? 300 : 50); }
    // What a terminal of `rows` rows (by default the run's) shows after the
    // output since `from`.
    TermModel shown(int shownRows = 0, size_t from = 0) const {
        TermModel m(shownRows ? shownRows : rows, columns);
        m.feed(output.substr(from));
        return m;
    }
    // The terminal's settings as `stty -g` prints them.
    std::string sttyG() const {
        std::string cmd = std::string("stty -g -F ") + ptsname(master);
        FILE* p = popen(cmd.c_str(), "r");
        char buf[512] = {};
        if (!p) return "";
        size_t n = fread(buf, 1, sizeof buf - 1, p);
        pclose(p);
        return std::string(buf, n);
    }
    bool modesAsBefore() {
        termios after{};
        tcgetattr(master, &after);
        return after.c_iflag == before.c_iflag && after.c_oflag == before.c_oflag &&
               after.c_lflag == before.c_lflag && after.c_cflag == before.c_cflag &&
               std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc) == 0;
    }
};

const char kFirstScreen[] = "Esc: quit";

// The names in a directory, for telling that nothing was written there.
std::string namesIn(const std::string& dir) {
    std::string names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) names += std::string(e->d_name) + "\n";
        closedir(d);
    }
    return names;
}


// Where the last sequence that sets ('h') or resets ('l') a private mode,
// alone or in a list, begins in `bytes`; npos when none does.
size_t lastPrivateMode(const std::string& bytes, int mode, char final) {
    const std::regex re("\x1b\\[\\?([0-9]+;)*" + std::to_string(mode) + "(;[0-9]+)*" + final);
    size_t at = std::string::npos;
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), re); it != std::sregex_iterator(); ++it)
        at = size_t(it->position());
    return at;
}
bool privateMode(const std::string& bytes, int mode, char final) {
    return lastPrivateMode(bytes, mode, final) != std::string::npos;
}

// Esc gives the terminal back, and costs no more bytes than less's way out
// ("\r ESC[K ESC[?1l ESC> ESC[?1049l ESC[23;0;0t", 28): the blanked last
// screen is not drawn on an alternate screen about to be left. The window's
// title comes back besides (ESC[23;0t, 7 bytes more), as less's last
// sequence gives back the title it never changed.
TEST(TerminalEndToEnd, EscEndsWithTheTerminalGivenBack) {
    for (auto [columns, rows] : {std::pair{80, 25}, std::pair{132, 50}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        ProgramRun run(columns, rows);
        ASSERT_TRUE(run.readUntil(kFirstScreen));
        EXPECT_TRUE(privateMode(run.output, 1049, 'h')); // the alternate screen
        termios raw{};
        tcgetattr(run.master, &raw);
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
        run.type("\x1bOB"); // Down: a scroll region is set
        run.settle();
        const size_t before = run.output.size();
        run.type("\x1b");
        EXPECT_EQ(run.exitCode(), 0);
        EXPECT_TRUE(run.modesAsBefore());
        const std::string tail = run.output.substr(before);
        const std::string titleBack = "\x1b[23;0t";
        ASSERT_NE(tail.find(titleBack), std::string::npos) << testing::PrintToString(tail);
        EXPECT_LE(tail.size() - titleBack.size(), 28u) << testing::PrintToString(tail);
        for (int mode : {1049, 2004}) EXPECT_TRUE(privateMode(tail, mode, 'l')) << mode;
        for (int mode : {25, 7}) EXPECT_TRUE(privateMode(tail, mode, 'h')) << mode;
        EXPECT_TRUE(std::regex_search(tail, std::regex("\x1b\\[0?m"))) << "colours";
        EXPECT_NE(tail.find("\x1b[r"), std::string::npos) << "scroll region";
        // What the alternate screen shows is left as it was: no frame came.
        EXPECT_EQ(tail.find("\x1b[K"), std::string::npos);
    }
}

TEST(TerminalEndToEnd, CtrlCEndsWithCaretCAfterTheRestore) {
    ProgramRun run(80, 25);
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    run.type("\x03");
    EXPECT_EQ(run.exitCode(), 255);
    EXPECT_TRUE(run.modesAsBefore());
    size_t left = lastPrivateMode(run.output, 1049, 'l');
    ASSERT_NE(left, std::string::npos);
    EXPECT_NE(run.output.find("^C\r\n", left), std::string::npos) << testing::PrintToString(run.output.substr(left));
}

TEST(TerminalEndToEnd, SignalsGiveTheTerminalBack) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        ProgramRun run(80, 25);
        ASSERT_TRUE(run.readUntil(kFirstScreen));
        kill(run.pid, sig);
        int status = run.finish();
        ASSERT_TRUE(WIFSIGNALED(status)) << sig << " status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_TRUE(run.modesAsBefore()) << sig;
        if (sig != SIGHUP) {
            EXPECT_TRUE(privateMode(run.output, 1049, 'l')) << sig;
        }
    }
}

TEST(TerminalEndToEnd, TooSmallTerminalIsRefused) {
    for (auto [columns, rows] : {std::pair{79, 25}, std::pair{80, 23}}) {
        ProgramRun run(columns, rows);
        EXPECT_EQ(run.exitCode(), 1);
        EXPECT_NE(run.output.find("at least 80 x 24"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("\x1b["), std::string::npos);
        EXPECT_TRUE(run.modesAsBefore());
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Each refusal at start names its own cause: an output that is no terminal
// (for a document that keeps its text in), and nothing goes there; a
// terminal for output but none for keys (no controlling terminal, standard
// input elsewhere); too few descriptors for the signal pipe, or for /dev/tty
// itself, is that error, not "no terminal".
TEST(TerminalEndToEnd, AStartUpRefusalNamesItsCause) {
    const struct {
        bool controlling;   // the terminal is the program's own
        bool input;         // ... and its standard input
        rlim_t descriptors; // 0: no limit
        bool piped;         // standard output is a pipe, not the terminal
        const char* said;
    } rows[] = {
        {true, true, 0, true, "standard output is not a terminal"},
        {false, false, 0, false, "no terminal to read keys from"},
        {true, true, 5, false, "no pipe for the signals: "},  // /dev/tty opens, the pipe does not
        {true, true, 3, false, "no pipe for the signals: "},  // neither: standard input is the terminal
        {true, false, 3, false, "the terminal cannot be opened (/dev/tty): "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.said);
        // A program built with the sanitizers is linked dynamically: with
        // so few descriptors it cannot load its libraries.
        if (row.descriptors && kSanitized) continue;
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        ioctl(master, TIOCSWINSZ, &ws);
        std::string slave = ptsname(master);
        int err[2], out[2];
        ASSERT_EQ(pipe(err), 0);
        ASSERT_EQ(pipe(out), 0);
        pid_t pid = fork();
        if (pid == 0) {
            setsid();
            int tty = open(slave.c_str(), O_RDWR | (row.controlling ? 0 : O_NOCTTY));
            int null = open("/dev/null", O_RDONLY);
            dup2(row.input ? tty : null, 0);
            dup2(row.piped ? out[1] : tty, 1);
            dup2(err[1], 2);
            for (int fd = 3; fd < 64; fd++) close(fd);
            if (row.descriptors) {
                rlimit limit{row.descriptors, row.descriptors};
                setrlimit(RLIMIT_NOFILE, &limit);
            }
            execl(SAMPLE_PROGRAM, SAMPLE_PROGRAM, nullptr);
            _exit(127);
        }
        close(err[1]);
        close(out[1]);
        int status = 0;
        waitpid(pid, &status, 0);
        char buf[512] = {};
        ssize_t n = read(err[0], buf, sizeof buf - 1);
        EXPECT_GT(n, 0);
        std::string said = buf;
        EXPECT_EQ(read(out[0], buf, sizeof buf), 0) << "nothing on standard output";
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
        if (row.descriptors) {
            // EMFILE, in the program's own words.
            EXPECT_NE(said.find("too many open files (EMFILE)"), std::string::npos) << said;
            EXPECT_EQ(said.find("no terminal"), std::string::npos) << said;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        close(err[0]);
        close(out[0]);
        close(master);
    }
}

TEST(TerminalEndToEnd, BadColourMessageAtTheCursorAndNothingElse) {
    ProgramRun run(80, 25, "99");
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(run.output, "\r\nValid colours 0..18\r\n"); // line ends as the terminal makes them
    EXPECT_TRUE(run.modesAsBefore());
}

TEST(TerminalEndToEnd, NoColorDrawsWithoutColours) {
    ProgramRun run(80, 25, nullptr, "1");
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    // Every SGR sets looks (bold, underline, blink, reverse), never a colour.
    for (size_t at = run.output.find("\x1b["); at != std::string::npos; at = run.output.find("\x1b[", at + 1)) {
        size_t end = run.output.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || run.output[end] != 'm') continue;
        std::string params = run.output.substr(at + 2, end - at - 2) + ";";
        for (size_t p = 0, q; (q = params.find(';', p)) != std::string::npos; p = q + 1) {
            int v = std::atoi(params.substr(p, q - p).c_str());
            EXPECT_TRUE(v <= 27) << "SGR " << v;
        }
    }
    run.type("\x1b");
    EXPECT_EQ(run.exitCode(), 0);
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Find with an accented word typed as UTF-8: "müller" finds "MÜLLER" on
// line 30, which the find brings to row 12. `target` is ravelin's target
// for the program, built for the test.
void expectAccentedFind(const char* target, const std::string& suffix) {
    const std::string dir = scratchDirectory();
    std::string source = "f\tAccents\n";
    for (int i = 1; i <= 40; i++)
        source += i == 30 ? "Herr M\u00dcLLER und Frau \u00d1and\u00fa\n" : "Line " + std::to_string(i) + "\n";
    writeFile(dir + "/accents.txt", source);
    const std::string program = dir + "/accents" + suffix;
    CommandRun built = runRavelin(std::string("build --target ") + target + " " + dir + "/accents.txt -o " + program);
    ASSERT_EQ(built.exitCode, 0) << built.err;

    ProgramRun run(80, 25, nullptr, nullptr, program.c_str());
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    run.settle();
    run.type("f");
    ASSERT_TRUE(run.readUntil("Find:"));
    run.settle();
    run.type("m\u00fcller\r");
    run.settle();
    TermModel m = run.shown();
    EXPECT_EQ(trimmed(rowUtf8(m, 11)), "Herr M\u00dcLLER und Frau \u00d1and\u00fa");
    EXPECT_EQ(trimmed(rowUtf8(m, 1)), "Line 20");
    EXPECT_EQ(run.output.find("NOT FOUND"), std::string::npos);
    // And the other way round: capitals typed find "Ñand".
    run.type("f\u00d1AND\r");
    run.settle();
    EXPECT_EQ(run.output.find("NOT FOUND"), std::string::npos);
    run.type("\x1b");
    EXPECT_EQ(run.exitCode(), 0);
}

TEST(TerminalEndToEnd, FindsAnAccentedWordTypedAsUtf8) { expectAccentedFind("linux-x86_64", ""); }

// A document source as the reader sees it: the title row, and each body
// line with its tokens gone and each Tab as 8 blanks, cut at 80 columns.
struct Document {
    std::string title;
    std::vector<std::string> lines;
};

std::string asShown(const std::string& line) {
    std::string out = readableText(line);
    // Cut at 80 columns: count the UTF-8 lead bytes.
    size_t columns = 0, at = 0;
    for (; at < out.size() && columns <= 80; at++)
        if ((uint8_t(out[at]) & 0xC0) != 0x80 && ++columns > 80) break;
    out.resize(at);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

Document readDocument(const std::string& name) {
    std::ifstream in(std::string(DOCUMENTS_DIR) + "/" + name + ".txt", std::ios::binary);
    Document d;
    std::string line;
    std::getline(in, line);
    d.title = asShown(line.substr(1));
    while (std::getline(in, line)) d.lines.push_back(asShown(line));
    return d;
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(uint8_t(c)));
    return s;
}

// A word of line k (k counted from 1) found first there: what one search
// for it must bring on screen.
std::string wordFirstIn(const Document& d, size_t k) {
    std::string before;
    for (size_t i = 0; i + 1 < k; i++) before += upper(d.lines[i]) + "\r";
    std::istringstream words(d.lines[k - 1]);
    std::string w;
    while (words >> w) {
        if (w.size() < 5 || w.size() > 28 || !std::all_of(w.begin(), w.end(), [](char c) { return std::isalpha(uint8_t(c)); }))
            continue;
        if (before.find(upper(w)) == std::string::npos && upper(d.lines[k - 1]).find(upper(w)) == d.lines[k - 1].find(w))
            return w;
    }
    return "";
}

// The text rows (2 to the one above the key bar) show body lines from
// `first` on (blank past the end).
void expectPage(TermModel& m, const Document& d, size_t first, const std::string& what) {
    for (int row = 1; row <= m.rows - 2; row++) {
        size_t k = first + size_t(row) - 1;
        std::string want = k <= d.lines.size() ? d.lines[k - 1] : "";
        EXPECT_EQ(trimmed(rowUtf8(m, row, 0, 80)), want) << what << ", row " << row + 1;
    }
}

void expectStatus(TermModel& m, bool end, size_t lineNo, const std::string& what) {
    EXPECT_EQ(rowUtf8(m, m.rows - 1, 0, 7), end ? " End   " : " More..") << what;
    char number[8];
    std::snprintf(number, sizeof number, "%4zu", lineNo);
    EXPECT_EQ(rowUtf8(m, m.rows - 1, 75, 4), number) << what;
}

// Columns right of the 80-column screen show the terminal's own blanks.
void expectMargin(TermModel& m, const std::string& what) {
    int bad = 0;
    for (int r = 0; r < m.rows; r++)
        for (int c = 80; c < m.cols; c++) {
            const TermModel::Cell& cell = m.at(r, c);
            if ((cell.cp != ' ' || cell.bg != -1 || cell.reverse) && bad++ < 3)
                ADD_FAILURE() << what << ": row " << r + 1 << " column " << c + 1 << " has background " << cell.bg;
        }
    EXPECT_EQ(m.outside, 0) << what;
}

// A resize while the program runs: the page laid out for the new height
// with its top line kept, the key bar and status on the last row; a notice
// below 80 x 24; inside a prompt and the help window the old screen stays,
// cut to what fits, until it ends. One run, steps in order.
TEST(TerminalEndToEnd, ResizeRelaysThePage) {
    const Document d = readDocument("sample");
    ProgramRun run(80, 25);
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    run.type("\x1b[6~"); // PgDn: lines 23 to 45
    run.settle();
    size_t mark = 0;
    auto resize = [&](int columns, int rows) {
        run.settle();
        mark = run.output.size();
        winsize ws{};
        ws.ws_col = uint16_t(columns);
        ws.ws_row = uint16_t(rows);
        ioctl(run.master, TIOCSWINSZ, &ws);
        run.columns = columns;
        run.rows = rows;
        run.settle();
        return run.shown(rows, mark);
    };
    auto keys = [&](const char* k) {
        run.type(k);
        run.settle();
        return run.shown(run.rows, mark);
    };
    const struct {
        int columns, rows;
        size_t bottom; // the line on the last text row
    } sizes[] = {{100, 30, 50}, {80, 24, 44}, {132, 26, 46}, {80, 25, 45}};
    for (auto [columns, rows, bottom] : sizes) {
        SCOPED_TRACE(testing::Message() << columns << " x " << rows);
        TermModel m = resize(columns, rows);
        EXPECT_EQ(trimmed(rowUtf8(m, 0, 0, 80)), trimmed(d.title));
        expectPage(m, d, 23, "after the resize");
        expectStatus(m, false, bottom, "after the resize");
        EXPECT_NE(rowUtf8(m, rows - 1).find("Esc: quit"), std::string::npos);
        expectMargin(m, "after the resize");
    }
    for (auto [columns, rows] : {std::pair{60, 20}, std::pair{79, 40}, std::pair{120, 23}}) {
        SCOPED_TRACE(testing::Message() << columns << " x " << rows);
        TermModel small = resize(columns, rows);
        EXPECT_NE(rowUtf8(small, 0).find("at least 80 x 24"), std::string::npos) << rowUtf8(small, 0);
        for (int row = 1; row < rows; row++) EXPECT_EQ(trimmed(rowUtf8(small, row)), "") << "row " << row + 1;
    }
    TermModel back = resize(80, 25);
    expectPage(back, d, 23, "large enough again");
    expectStatus(back, false, 45, "large enough again");

    // Inside the find prompt: the 25-row screen stays, the prompt on its row,
    // until Esc ends the prompt; then the page fills the 30 rows.
    keys("f");
    TermModel prompt = resize(80, 30);
    EXPECT_EQ(rowUtf8(prompt, 24, 0, 6), "Find: ");
    for (int row = 25; row < 30; row++) EXPECT_EQ(trimmed(rowUtf8(prompt, row)), "") << "row " << row + 1;
    TermModel after = keys("\x1b");
    expectPage(after, d, 23, "after the prompt");
    expectStatus(after, false, 50, "after the prompt");

    // Inside the help window: cut to 24 rows while it shows, then the page.
    keys("?");
    TermModel help = resize(80, 24);
    EXPECT_NE(rowUtf8(help, 3).find("- Help -"), std::string::npos);
    EXPECT_NE(rowUtf8(help, 21).find("- Press any key to exit help -"), std::string::npos);
    TermModel closed = keys(" ");
    expectPage(closed, d, 23, "after help");
    expectStatus(closed, false, 44, "after help");

    run.type("\x1b");
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(run.modesAsBefore());
}

// Reads from all the runs until each has been quiet for 50 ms.
void settleAll(std::vector<std::unique_ptr<ProgramRun>>& runs) {
    for (;;) {
        std::vector<pollfd> fds;
        for (auto& r : runs) fds.push_back(pollfd{r->master, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 50) <= 0) return;
        for (size_t i = 0; i < fds.size(); i++) {
            if (!(fds[i].revents & POLLIN)) continue;
            char buf[8192];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) runs[i]->output.append(buf, size_t(n));
        }
    }
}

// Each of the nine programs at 80 x 25 and on the wider and taller
// terminals readers have (at 100 x 40 as xterm's environment says, so with
// REP): the first screen, help by F1 and by "?", lines and pages, find,
// End, Esc; the margin checked after every key. The nine run side by side.
TEST(NineProgramsEndToEnd, StartHelpFindEndAndEsc) {
    const char* names[] = {"banklist", "instruct", "instant", "philosophy", "reportreq",
                           "helpkeys", "intro",    "tactics", "agencies"};
    constexpr size_t kPrograms = sizeof names / sizeof names[0];
    struct Size {
        int columns, rows;
        const char* extraVar;
    };
    for (Size size : {Size{80, 25, nullptr}, Size{100, 40, "XTERM_VERSION=XTerm(379)"}, Size{132, 50, nullptr}}) {
        SCOPED_TRACE(testing::Message() << size.columns << "x" << size.rows);
        const size_t pageRows = size_t(size.rows) - 2;
        std::vector<Document> docs;
        std::vector<std::unique_ptr<ProgramRun>> runs;
        for (const char* name : names) {
            docs.push_back(readDocument(name));
            ASSERT_FALSE(docs.back().lines.empty()) << name;
            std::string program = programDir() + "/" + name;
            runs.push_back(std::make_unique<ProgramRun>(size.columns, size.rows, nullptr, nullptr, program.c_str(),
                                                        nullptr, size.extraVar));
        }
        for (auto& run : runs) ASSERT_TRUE(run->readUntil(kFirstScreen));
        settleAll(runs);
        // Types keys[i] to program i (nothing where it is empty), then gives
        // what each terminal shows, its margin checked.
        auto key = [&](const std::vector<std::string>& keys, const std::string& what) {
            for (size_t i = 0; i < kPrograms; i++)
                if (!keys[i].empty()) runs[i]->type(keys[i]);
            settleAll(runs);
            std::vector<TermModel> shown;
            for (size_t i = 0; i < kPrograms; i++) {
                shown.push_back(runs[i]->shown());
                expectMargin(shown.back(), std::string(names[i]) + ", " + what);
            }
            return shown;
        };
        auto all = [&](const std::string& k) { return std::vector<std::string>(kPrograms, k); };

        // The first screen: the title from the record, the first page, the status.
        for (size_t i = 0; i < kPrograms; i++) {
            SCOPED_TRACE(names[i]);
            TermModel first = runs[i]->shown();
            EXPECT_EQ(trimmed(rowUtf8(first, 0, 0, 80)), trimmed(docs[i].title));
            expectPage(first, docs[i], 1, "first screen");
            expectStatus(first, docs[i].lines.size() <= pageRows, pageRows, "first screen");
            expectMargin(first, "first screen");
        }

        // F1 and "?" open the help window over the text; any key closes it.
        for (const char* open : {"\x1bOP", "?"}) {
            std::vector<TermModel> help = key(all(open), open), closed = key(all(" "), "help closed");
            for (size_t i = 0; i < kPrograms; i++) {
                SCOPED_TRACE(names[i]);
                EXPECT_NE(rowUtf8(help[i], 3).find("- Help -"), std::string::npos) << open;
                EXPECT_NE(rowUtf8(help[i], 21).find("- Press any key to exit help -"), std::string::npos) << open;
                expectPage(closed[i], docs[i], 1, "help closed");
                EXPECT_EQ(rowUtf8(closed[i], 3).find("- Help -"), std::string::npos);
            }
        }

        // Lines: each Down scrolls the text rows, while more text follows.
        for (size_t top = 2; top <= 4; top++) {
            std::vector<std::string> keys(kPrograms);
            for (size_t i = 0; i < kPrograms; i++)
                if (docs[i].lines.size() > pageRows + top - 2) keys[i] = "\x1bOB";
            std::vector<TermModel> m = key(keys, "Down");
            for (size_t i = 0; i < kPrograms; i++) {
                if (keys[i].empty()) continue;
                SCOPED_TRACE(names[i]);
                expectPage(m[i], docs[i], top, "Down");
                expectStatus(m[i], docs[i].lines.size() <= pageRows + top - 1, pageRows + top - 1, "Down");
            }
        }
        key(all("\x1b[6~"), "PgDn");
        std::vector<TermModel> home = key(all("\x1b[H"), "Home");
        for (size_t i = 0; i < kPrograms; i++) expectPage(home[i], docs[i], 1, std::string(names[i]) + ", Home");

        // One search, for a word first found below the first page when there is one.
        std::vector<std::string> finds(kPrograms);
        std::vector<size_t> lineOf(kPrograms);
        for (size_t i = 0; i < kPrograms; i++) {
            const size_t count = docs[i].lines.size();
            size_t k = count > pageRows ? pageRows + 7 : count / 2 + 1;
            std::string word;
            for (; k <= count && (word = wordFirstIn(docs[i], k)).empty(); k++) {
            }
            if (k <= count) finds[i] = "f" + word + "\r";
            lineOf[i] = k;
        }
        std::vector<TermModel> found = key(finds, "find");
        for (size_t i = 0; i < kPrograms; i++) {
            if (finds[i].empty()) continue;
            bool shows = false;
            for (int row = 1; row <= size.rows - 2; row++)
                shows |= trimmed(rowUtf8(found[i], row, 0, 80)) == docs[i].lines[lineOf[i] - 1];
            EXPECT_TRUE(shows) << names[i] << ": " << finds[i] << " line " << lineOf[i];
        }

        // End shows the last line at the bottom text row (after Home, for a
        // document that fits, where End leaves the page as it is).
        key(all("\x1b[H"), "Home");
        std::vector<TermModel> end = key(all("\x1b[F"), "End");
        for (size_t i = 0; i < kPrograms; i++) {
            SCOPED_TRACE(names[i]);
            const size_t count = docs[i].lines.size();
            expectPage(end[i], docs[i], count > pageRows ? count - pageRows + 1 : 1, "End");
            expectStatus(end[i], true, count > pageRows ? count : pageRows, "End");
        }

        // Esc gives the terminal back: modes, cursor, the reader's screen.
        for (auto& run : runs) run->type("\x1b");
        for (size_t i = 0; i < kPrograms; i++) {
            SCOPED_TRACE(names[i]);
            ProgramRun& run = *runs[i];
            EXPECT_EQ(run.exitCode(), 0);
            EXPECT_TRUE(run.modesAsBefore());
            size_t left = lastPrivateMode(run.output, 1049, 'l');
            ASSERT_NE(left, std::string::npos);
            EXPECT_TRUE(run.shown().cursorShown);
        }
    }
}

// On kitty, whose scrolls bring rows in in its default background (by its
// entry's name, and by KITTY_WINDOW_ID under xterm's name): the nine
// programs and the tour, at 80 x 25 and 132 x 50, through the keys that
// scroll, show after every key exactly what the same program shows on a
// terminal that scrolls in the current background, no cell left to
// kitty's default where the page has a colour.
TEST(NineProgramsEndToEnd, KittyShowsEveryScreenAsXtermDoes) {
    const char* names[] = {"banklist", "instruct", "instant", "philosophy", "reportreq",
                           "helpkeys", "intro",    "tactics", "agencies",   "tour"};
    const char* const terminals[] = {nullptr, "TERM=xterm-kitty", "KITTY_WINDOW_ID=1"}; // the first as xterm
    constexpr size_t kRuns = sizeof terminals / sizeof terminals[0];
    const char* keys[][2] = {{"\x1b[6~", "PgDn"}, {"\x1b[6~", "PgDn"}, {"\x1b[H", "Home"}, {"\x1bOB", "Down"},
                             {"\x1bOB", "Down"},  {"\x1bOA", "Up"},    {"\x1b[6~", "PgDn"}, {"\x1bOA", "Up"},
                             {"\x1b[F", "End"},   {"\x1b[5~", "PgUp"}, {"\x1bOA", "Up"},    {"\x1b[H", "Home"},
                             {"?", "help"},       {" ", "help closed"}};
    for (auto [columns, rows] : {std::pair{80, 25}, std::pair{132, 50}}) {
        SCOPED_TRACE(testing::Message() << columns << "x" << rows);
        std::vector<std::unique_ptr<ProgramRun>> runs;
        for (const char* name : names) {
            const std::string program = programDir() + "/" + name;
            for (const char* terminal : terminals)
                runs.push_back(
                    std::make_unique<ProgramRun>(columns, rows, nullptr, nullptr, program.c_str(), nullptr, terminal));
        }
        for (auto& run : runs) ASSERT_TRUE(run->readUntil(kFirstScreen));
        settleAll(runs);
        for (size_t k = 0; k <= sizeof keys / sizeof keys[0]; k++) {
            const std::string what = k == 0 ? "the first screen" : keys[k - 1][1];
            if (k > 0) {
                for (auto& run : runs) run->type(keys[k - 1][0]);
                settleAll(runs);
            }
            for (size_t i = 0; i < runs.size(); i += kRuns) {
                TermModel want = runs[i]->shown();
                for (size_t t = 1; t < kRuns; t++) {
                    TermModel kitty(rows, columns);
                    kitty.scrollFillsDefault = true;
                    kitty.feed(runs[i + t]->output);
                    int bad = 0;
                    for (int r = 0; r < rows; r++)
                        for (int c = 0; c < columns; c++) {
                            const TermModel::Cell &a = kitty.at(r, c), &b = want.at(r, c);
                            const bool same = a.cp == b.cp && a.bg == b.bg && a.reverse == b.reverse &&
                                              a.underline == b.underline && (a.cp == ' ' || a.fg == b.fg);
                            if (!same && bad++ < 3)
                                ADD_FAILURE() << names[i / kRuns] << " as " << terminals[t] << ", " << what << ": row "
                                              << r + 1 << " column " << c + 1 << " shows U+" << std::hex << a.cp
                                              << " bg " << std::dec << a.bg << ", xterm U+" << std::hex << b.cp
                                              << " bg " << std::dec << b.bg;
                        }
                }
            }
        }
        for (auto& run : runs) run->type("\x1b");
        for (auto& run : runs) EXPECT_EQ(WEXITSTATUS(run->finish()), 0);
    }
}

// A document of 1,000,000 lines and 16 MiB, built by ravelin for a target
// (for the terminal's tests RAVELIN_TEST_TARGET, by default this one's): lines
// "0000001 …" of 16 bytes, links on line 1 to lines 50000 and 99999, and
// "zebraquill" once, on the last line.
struct LargeDocument {
    std::string dir, program;
    Document shown; // each line as the page shows it
};

LargeDocument largeDocument(const std::string& target) {
    LargeDocument d;
    char dir[] = "/tmp/rw-XXXXXX"; // short: a file name field holds 28 characters
    if (!mkdtemp(dir)) ADD_FAILURE() << "no scratch directory";
    d.dir = dir;
    const unsigned lines = 1000000;
    static const char* words[] = {"alpha", "bravo", "delta", "echo", "golf", "kilo", "lima"};
    std::string source = "f\tThe long ledger\n";
    d.shown.title = "        The long ledger";
    char number[16];
    for (unsigned i = 1; i <= lines; i++) {
        std::snprintf(number, sizeof number, "%07u", i);
        std::string line = number;
        for (unsigned k = i; line.size() + 6 <= 16; k = k * 7 + 3) line += std::string(" ") + words[k % 7];
        line.resize(16, '.');
        if (i == 1) line = "0000001 to 1{link}50000 or 2{link}99999";
        if (i == lines) line = std::string(number) + " zebraquill";
        source += line + "\n";
        d.shown.lines.push_back(i == 1 ? "0000001 to 1 or 2" : line);
    }
    writeFile(d.dir + "/ledger.txt", source);
    d.program = d.dir + (target == "windows" ? "/ledger.exe" : "/ledger");
    CommandRun r = runRavelin("build --target " + target + " " + d.dir + "/ledger.txt -o " + d.program);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return d;
}

// Its files and folder gone.
void removeLargeDocument(const LargeDocument& d) {
    for (const std::string& f : {d.dir + "/ledger.txt", d.program, d.dir + "/p.txt"}) std::remove(f.c_str());
    rmdir(d.dir.c_str());
}

// A large document's status: End or More.., and the line number in the
// eight columns 72 to 79 that a large record leaves it.
void expectLargeStatus(TermModel& m, bool end, size_t lineNo, const std::string& what) {
    EXPECT_EQ(rowUtf8(m, m.rows - 1, 0, 7), end ? " End   " : " More..") << what;
    char number[16];
    std::snprintf(number, sizeof number, "%8zu", lineNo);
    EXPECT_EQ(rowUtf8(m, m.rows - 1, 71, 8), number) << what;
}

// The program of a million lines: each step's keys, the page it leaves
// (its top line) and the status; then the whole document printed to a
// file (named `printed` as the program spells it), and Esc.
void largeDocumentRun(const LargeDocument& d, const std::string& fileName) {
    ASSERT_EQ(d.shown.lines.size(), 1000000u);
    const size_t last = d.shown.lines.size();
    ProgramRun run(80, 25, nullptr, nullptr, d.program.c_str());
    ASSERT_TRUE(run.readUntil("Esc:quit"));
    run.settle();
    struct Step {
        const char* what;
        std::string keys;
        size_t top;
        bool end;
        size_t lineNo;
    } steps[] = {
        {"the first screen", "", 1, false, 23},
        {"End", "\x1b[F", last - 22, true, last},
        {"PgUp", "\x1b[5~", last - 44, false, last - 22},
        {"Up", "\x1bOA", last - 45, false, last - 23},
        {"Home", "\x1b[H", 1, false, 23},
        {"PgDn", "\x1b[6~", 23, false, 45},
        {"a find whose only match is on the last line", "fzebraquill\r", last - 10, true, last + 12},
        {"Alt-2", "\x1b" "2", 99999, false, 99999 + 22},
        {"Home, then the menu digit 1", "\x1b[H1", 50000, false, 50000 + 22},
        // A document with links: the way back, and G for a line.
        {"Backspace: back to the page the link left", "\x7f", 1, false, 23},
        {"Alt-Right: forward again", "\x1b[1;3C", 50000, false, 50000 + 22},
        {"Alt-Left: back", "\x1b[1;3D", 1, false, 23},
        {"G and a line number", "G777777\r", 777777, false, 777777 + 22},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        run.type(step.keys);
        run.settle();
        TermModel m = run.shown();
        EXPECT_EQ(trimmed(rowUtf8(m, 0, 0, 80)), d.shown.title);
        expectPage(m, d.shown, step.top, step.what);
        expectLargeStatus(m, step.end, step.lineNo, step.what);
        expectMargin(m, step.what);
    }

    // The whole document to a file, the link markers left out.
    const std::string file = d.dir + "/p.txt";
    run.type("pfwn");
    ASSERT_TRUE(run.readUntil("OUTFILE"));
    run.settle();
    run.type(fileName + "\r");
    std::string want;
    for (const std::string& line : d.shown.lines) want += line + "\r\n";
    struct stat st{};
    for (int i = 0; i < 400 && (stat(file.c_str(), &st) != 0 || size_t(st.st_size) < want.size()); i++) run.drain(50);
    run.settle();
    const std::string printed = readFile(file);
    EXPECT_EQ(printed.size(), want.size());
    EXPECT_TRUE(printed == want);

    run.type("\x1b");
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(run.modesAsBefore());
}

TEST(LargeDocumentEndToEnd, FromTheFirstLineToTheLastFindLinksAndPrint) {
    const char* target = std::getenv("RAVELIN_TEST_TARGET");
    LargeDocument d = largeDocument(target && *target ? target : "linux-x86_64");
    largeDocumentRun(d, d.dir + "/p.txt");
    removeLargeDocument(d);
}

// C in a document with named anchors, on the edition `target` builds (the
// one this machine runs, or another's through its runner): the contents
// window's entries and bottom row, Down and Enter to an anchor's line, and
// Backspace back to the page C was typed on.
void contentsWindowRun(const std::string& target) {
    char dir[] = "/tmp/rw-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string source = "f\tContents\n";
    for (int n = 1; n <= 60; n++)
        source += n == 1 ? "{anchor a}Alpha, the first part\n" : n == 30 ? "{anchor b}Bravo, the second part\n"
                  : n == 45 ? "{anchor c}Charlie, the third part\n" : "Line " + std::to_string(n) + "\n";
    writeFile(std::string(dir) + "/parts.txt", source);
    const std::string program = std::string(dir) + (target == "windows" ? "/parts.exe" : "/parts");
    CommandRun built = runRavelin("build --target " + target + " " + dir + "/parts.txt -o " + program);
    ASSERT_EQ(built.exitCode, 0) << built.err;
    {
        ProgramRun run(80, 25, nullptr, nullptr, program.c_str());
        ASSERT_TRUE(run.readUntil(kFirstScreen));
        run.settle();
        run.type("C");
        run.settle();
        TermModel window = run.shown();
        EXPECT_EQ(trimmed(rowUtf8(window, 1)), "Alpha, the first part");
        EXPECT_EQ(trimmed(rowUtf8(window, 2)), "Bravo, the second part");
        EXPECT_EQ(trimmed(rowUtf8(window, 3)), "Charlie, the third part");
        EXPECT_EQ(trimmed(rowUtf8(window, 4)), "");
        EXPECT_NE(rowUtf8(window, 24).find("Links: Tab, Shift-Tab, Enter"), std::string::npos) << rowUtf8(window, 24);
        run.type("\x1bOB\r"); // Down, Enter
        run.settle();
        TermModel gone = run.shown();
        EXPECT_EQ(trimmed(rowUtf8(gone, 1)), "Bravo, the second part");
        expectStatus(gone, false, 52, "Enter");
        run.type("\x7f"); // Backspace
        run.settle();
        TermModel back = run.shown();
        EXPECT_EQ(trimmed(rowUtf8(back, 1)), "Alpha, the first part");
        expectStatus(back, false, 23, "Backspace");
        run.type("\x1b");
        EXPECT_EQ(WEXITSTATUS(run.finish()), 0);
    }
    std::remove(program.c_str());
    std::remove((std::string(dir) + "/parts.txt").c_str());
    rmdir(dir);
}

TEST(ContentsEndToEnd, TheWindowOnThisEdition) {
    const char* target = std::getenv("RAVELIN_TEST_TARGET");
    contentsWindowRun(target && *target ? target : "linux-x86_64");
}

TEST(WindowsEndToEnd, TheContentsWindow) {
    if (!runner() || !std::strstr(runner(), "wine")) GTEST_SKIP() << "runs under wine: RAVELIN_TEST_RUNNER";
    contentsWindowRun("windows");
}

// A signal or a crash while the program runs: the terminal's settings are
// what `stty -g` printed before, and the cursor is shown again.
TEST(TerminalEndToEnd, SignalsAndCrashesLeaveSttyAsItWas) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGSEGV}) {
        ProgramRun run(80, 25);
        const std::string& before = run.sttyBefore;
        ASSERT_FALSE(before.empty());
        ASSERT_TRUE(run.readUntil(kFirstScreen));
        ASSERT_NE(run.sttyG(), before) << sig; // raw mode while it runs
        kill(run.pid, sig);
        int status = run.finish();
        ASSERT_TRUE(WIFSIGNALED(status)) << sig << " status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(run.sttyG(), before) << sig;
        if (sig != SIGHUP) { // after a hangup there is no terminal to show a cursor on
            EXPECT_TRUE(run.shown().cursorShown) << sig;
        }
    }
}

// Esc while the notice stands in for a screen too small: the program ends
// and gives the terminal back as ever.
TEST(TerminalEndToEnd, EscWhileTooSmallGivesTheTerminalBack) {
    ProgramRun run(80, 25);
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    winsize ws{};
    ws.ws_col = 60;
    ws.ws_row = 20;
    ioctl(run.master, TIOCSWINSZ, &ws);
    ASSERT_TRUE(run.readUntil("at least 80 x 24"));
    size_t notice = run.output.size();
    run.type("\x1b");
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(run.modesAsBefore());
    EXPECT_TRUE(privateMode(run.output.substr(notice), 1049, 'l'));
}

// The window's title and the wheel's mode around the screen: the title is
// the document's while the program runs and the shell's again after every
// way out, where the terminal keeps a title stack (xterm, by name here);
// alternate scroll is set only when the terminal answers that it has it,
// off, and turned off again on every way out. Nothing of either reaches a
// terminal whose entry and name say nothing of them, or one that does not
// answer.
TEST(TerminalEndToEnd, TitleAndWheelModeAreGivenBackOnEveryWayOut) {
    enum class Out { Esc, CtrlC, Term, Segv };
    for (auto [out, suspend] : {std::pair{Out::Esc, false}, std::pair{Out::CtrlC, false},
                                std::pair{Out::Term, false}, std::pair{Out::Segv, false},
                                std::pair{Out::Esc, true}}) {
        SCOPED_TRACE(testing::Message() << int(out) << (suspend ? " after a suspend" : ""));
        ProgramRun run(80, 25, nullptr, nullptr, nullptr, nullptr, "XTERM_VERSION=XTerm(379)");
        // Each step waits for what it looks for, however loaded the machine.
        auto readUntil = [&run](const std::string& text, size_t from = 0) {
            for (int second = 0; second < 30; second++)
                if (run.readUntil(text, from)) return true;
            return false;
        };
        ASSERT_TRUE(readUntil(kFirstScreen));
        EXPECT_EQ(run.shown().title, "Sample document of the viewer");
        run.type("\x1bOB"); // a second frame: the terminal's modes are asked with it
        ASSERT_TRUE(readUntil("\x1b[?1007$p"));
        run.type("\x1b[?1007;2$y"); // alternate scroll: known, and off
        ASSERT_TRUE(readUntil("\x1b[?1007h"));
        if (suspend) {
            // Ctrl-Z gives both back; here the stop itself is void (the
            // program leads a session of its own), so it resumes at once
            // and sets them again, alternate scroll once asked again.
            size_t mark = run.output.size();
            run.type("\x1a");
            const std::string again = "\x1b[?1049;2004h"; // the screen set up again
            ASSERT_TRUE(readUntil(again, mark));
            // ... and its title pushed and set again, then the page drawn.
            ASSERT_TRUE(readUntil("\x1b]2;Sample document of the viewer\x07", mark + again.size()));
            ASSERT_TRUE(readUntil(kFirstScreen, mark + again.size()));
            TermModel stopped = run.shown(0, mark);
            EXPECT_TRUE(privateMode(run.output.substr(mark, run.output.find(again, mark) - mark), 1007, 'l'));
            EXPECT_EQ(stopped.titles.size(), 1u); // popped once, pushed again
            EXPECT_EQ(stopped.title, "Sample document of the viewer");
            run.type("\x1bOB");
            ASSERT_TRUE(readUntil("\x1b[?1007$p", mark));
            run.type("\x1b[?1007;2$y");
            ASSERT_TRUE(readUntil("\x1b[?1007h", mark));
        }
        switch (out) {
        case Out::Esc: run.type("\x1b"); break;
        case Out::CtrlC: run.type("\x03"); break;
        case Out::Term: kill(run.pid, SIGTERM); break;
        case Out::Segv: kill(run.pid, SIGSEGV); break;
        }
        int status = -1;
        for (int tries = 0; tries < 10 && status == -1; tries++) status = run.finish();
        ASSERT_NE(status, -1) << "the program did not end";
        TermModel after = run.shown();
        EXPECT_EQ(after.title, "the shell's title");
        EXPECT_TRUE(after.titles.empty());
        EXPECT_TRUE(privateMode(run.output.substr(run.output.rfind("\x1b[?1007h")), 1007, 'l'));
        EXPECT_TRUE(run.modesAsBefore());
    }
    // rxvt's entry has no title stack (nor has the name, where no entry is
    // installed); the terminal says nothing of alternate scroll, or that it
    // is on already.
    for (const char* answer : {"", "\x1b[?1007;1$y", "\x1b[?1007;0$y"}) {
        ProgramRun run(80, 25, nullptr, nullptr, nullptr, nullptr, "TERM=rxvt-unicode-256color");
        ASSERT_TRUE(run.readUntil(kFirstScreen));
        run.type("\x1bOB");
        ASSERT_TRUE(run.readUntil("\x1b[?1007$p"));
        run.type(answer);
        run.settle();
        run.type("\x1b");
        EXPECT_EQ(run.exitCode(), 0);
        for (const char* never : {"\x1b]", "\x1b[22;", "\x1b[23;"})
            EXPECT_EQ(run.output.find(never), std::string::npos) << testing::PrintToString(std::string(never));
        EXPECT_FALSE(privateMode(run.output, 1007, 'h'));
        EXPECT_FALSE(privateMode(run.output, 1007, 'l'));
    }
}

TEST(TerminalEndToEnd, ResizeTo40By10AndBackRepaintsTheWholeScreen) {
    ProgramRun run(80, 25);
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    run.settle();
    TermModel before = run.shown();
    winsize ws{};
    ws.ws_col = 40;
    ws.ws_row = 10;
    ioctl(run.master, TIOCSWINSZ, &ws);
    run.settle();
    int status = 0;
    ASSERT_EQ(waitpid(run.pid, &status, WNOHANG), 0); // still running
    ws.ws_col = 80;
    ws.ws_row = 25;
    size_t mark = run.output.size();
    ioctl(run.master, TIOCSWINSZ, &ws);
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    run.settle();
    size_t clear = run.output.find("\x1b[J", mark);
    ASSERT_NE(clear, std::string::npos);
    TermModel after = run.shown(25, clear); // the repaint alone
    for (int row = 0; row < 25; row++) EXPECT_EQ(rowUtf8(after, row), rowUtf8(before, row)) << "row " << row + 1;
    run.type("\x1b");
    EXPECT_EQ(run.exitCode(), 0);
}

// The faults a reader can meet while printing, on the real program: a
// printer that cannot be reached, and a disk that is full.
TEST(TerminalEndToEnd, MissingPrinterAndFullDisk) {
    const std::string banklist = std::string(PROGRAM_DIR) + "/banklist";
    {
        ProgramRun run(80, 25, nullptr, nullptr, banklist.c_str(), "/nonexistent/printer");
        ASSERT_TRUE(run.readUntil(kFirstScreen));
        run.type("pw");
        ASSERT_TRUE(run.readUntil("PRINTER NOT READY"));
        // The bell is written after the frame that shows the message.
        EXPECT_TRUE(run.readUntil("\a"));
        run.type("\x1b");
        EXPECT_EQ(run.exitCode(), 0);
        EXPECT_TRUE(run.modesAsBefore());
    }
    {
        // A named pipe nobody reads is writable, so ready; its open fails
        // once the questions are answered, and the job says so.
        char dir[] = "/tmp/ravelin-fifo.XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        const std::string fifo = std::string(dir) + "/lpt";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        ProgramRun run(80, 25, nullptr, nullptr, banklist.c_str(), fifo.c_str());
        ASSERT_TRUE(run.readUntil(kFirstScreen));
        run.type("pw");
        ASSERT_TRUE(run.readUntil("page length"));
        run.type("\r");
        ASSERT_TRUE(run.readUntil("after each page"));
        run.type("n");
        ASSERT_TRUE(run.readUntil("printer codes"));
        size_t mark = run.output.size();
        run.type("n");
        EXPECT_TRUE(run.readUntil("PRINTER NOT READY", mark));
        EXPECT_TRUE(run.readUntil("\a", mark));
        run.type("\x1b");
        EXPECT_EQ(run.exitCode(), 0);
        unlink(fifo.c_str());
        rmdir(dir);
    }
    {
        // The tour may print to a file; /dev/full exists, so Overwrite is asked.
        const std::string tour = std::string(PROGRAM_DIR) + "/tour";
        ProgramRun run(80, 25, nullptr, nullptr, tour.c_str());
        ASSERT_TRUE(run.readUntil(kFirstScreen));
        run.type("pfwn");
        ASSERT_TRUE(run.readUntil("OUTFILE"));
        run.type("/dev/full\r");
        ASSERT_TRUE(run.readUntil("Overwrite"));
        size_t mark = run.output.size();
        run.type("y");
        ASSERT_TRUE(run.readUntil("Out of disk space"));
        EXPECT_TRUE(run.readUntil("\a", mark));
        run.type("\x1b");
        EXPECT_EQ(run.exitCode(), 0);
        EXPECT_TRUE(run.modesAsBefore());
    }
}

// A printer that takes bytes slower than the program sends them: the
// program shows that it prints while it waits, and Esc still cancels.
TEST(TerminalEndToEnd, EscCancelsAJobToABusyPrinter) {
    char dir[] = "/tmp/ravelin-lpt-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string fifo = std::string(dir) + "/lpt1";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETPIPE_SZ, 4096); // a printer with a small buffer that reads nothing yet
    const std::string banklist = std::string(PROGRAM_DIR) + "/banklist";
    ProgramRun run(80, 25, nullptr, nullptr, banklist.c_str(), fifo.c_str());
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    run.type("pw\rnn");
    ASSERT_TRUE(run.readUntil("PRINTING (press Esc to cancel)"));
    run.type("\x1b");
    usleep(150000); // the printer is still busy when the key comes
    // The printer takes the rest of its buffer; the job ends there.
    std::string printed;
    for (int i = 0; i < 200; i++) {
        char buf[4096];
        ssize_t n = read(reader, buf, sizeof buf);
        if (n > 0) printed.append(buf, size_t(n));
        else if (n == 0) break; // the program closed the stream
        else usleep(10000);
    }
    EXPECT_GT(printed.size(), 0u);
    EXPECT_LT(printed.size(), 9000u); // far less than the whole document
    run.type("\x1b");
    EXPECT_EQ(run.exitCode(), 0);
    close(reader);
    unlink(fifo.c_str());
    rmdir(dir);
}

// A printer command that never ends, or never reads: once the job is
// handed over the program answers the next key at once.
TEST(TerminalEndToEnd, APrinterCommandThatNeverEndsDoesNotHoldTheProgram) {
    const std::string banklist = std::string(PROGRAM_DIR) + "/banklist";
    for (const char* command : {"|sleep 100", "|yes >/dev/null"}) {
        ProgramRun run(80, 25, nullptr, nullptr, banklist.c_str(), command);
        // The program leads its session and the command is in its group:
        // whatever happens, neither outlives the test.
        struct EndGroup {
            pid_t group;
            ~EndGroup() { kill(-group, SIGKILL); }
        } endGroup{run.pid};
        ASSERT_TRUE(run.readUntil(kFirstScreen));
        run.type("ps");
        ASSERT_TRUE(run.readUntil("Send standard Epson printer codes")) << command;
        run.output.clear();
        run.type("n"); // the job goes out
        ASSERT_TRUE(run.readUntil("<P>rint")) << command; // the key bar is back
        run.type("\x1b");
        int status = run.finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << " status " << status;
    }
}

// True once the process is blocked in write(2), as /proc shows it.
bool blockedInWrite(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string number;
    in >> number;
    return number == "1";
}

// A terminal that stops reading: the program blocks writing to it, and a
// terminating signal still ends it at once, with the modes given back.
TEST(TerminalEndToEnd, ASignalEndsTheProgramWhileTheTerminalDoesNotRead) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        ProgramRun run(80, 60);
        ASSERT_TRUE(run.readUntil(kFirstScreen));
        bool blocked = false;
        for (int i = 0; i < 3000 && !blocked; i++) { // pages to draw, never read
            run.type(i % 2 ? "\x1b[5~" : "\x1b[6~");
            usleep(500);
            blocked = blockedInWrite(run.pid);
        }
        ASSERT_TRUE(blocked) << "the program never waited for the terminal";
        kill(run.pid, sig);
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < 300 && ended == 0; i++) {
            usleep(10000);
            ended = waitpid(run.pid, &status, WNOHANG);
        }
        ASSERT_EQ(ended, run.pid) << "signal " << sig << ": still running while the terminal does not read";
        run.pid = -1;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " status " << status;
        EXPECT_TRUE(run.modesAsBefore()) << sig;
        run.drain(0);
        if (sig != SIGHUP) {
            // What the terminal reads last: the restore, after a CAN that
            // ends any sequence the cut left open.
            size_t left = lastPrivateMode(run.output, 1049, 'l');
            ASSERT_NE(left, std::string::npos) << sig;
            EXPECT_NE(run.output.rfind('\x18', left), std::string::npos) << sig;
        }
    }
}

// A paste whose closing sequence never comes: after a short quiet time
// the keys work again, and Esc ends the program.
TEST(TerminalEndToEnd, AnUnfinishedPasteDoesNotLockTheKeys) {
    ProgramRun run(80, 25);
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    run.type("\x1b[200~pasted text");
    usleep(600000); // twice the quiet time after which a paste counts as ended
    run.type("\x1b");
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(run.modesAsBefore());
}

// Alt with Backspace, Enter or a letter beyond ASCII, as an Esc-prefixed
// Meta key: none of them is Esc. They do not end the program, and in the
// find field they leave it open (Enter then finds what was typed).
TEST(TerminalEndToEnd, AltWithBackspaceEnterOrAnAccentedLetterIsNoEsc) {
    ProgramRun run(80, 25);
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    for (const char* alt : {"\x1b\x7f", "\x1b\r", "\x1b\xc3\xa9"}) {
        run.type(alt);
        usleep(60000); // more than the Esc wait: each comes on its own
    }
    run.type("f");
    ASSERT_TRUE(run.readUntil("Find:"));
    run.type("qqj");
    for (const char* alt : {"\x1b\x7f", "\x1b\r", "\x1b\xc3\xa9"}) {
        run.type(alt);
        usleep(60000);
    }
    run.output.clear();
    run.type("\r");
    EXPECT_TRUE(run.readUntil("NOT FOUND")) << testing::PrintToString(run.output);
    run.type("\x1b");
    EXPECT_EQ(run.exitCode(), 0);
}

// A terminal that answers each question some time after it sees it, as a
// slow link or a busy terminal does: mode questions (CSI ? n $ p) as reset
// modes, the device attributes question (CSI c) as a VT220 would.
struct LateAnswers {
    ProgramRun& run;
    int delayMs;
    size_t scanned = 0;
    std::vector<std::pair<int64_t, std::string>> due;

    static int64_t nowMs() {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    void look() {
        static const std::regex question("\x1b\\[(\\?([0-9]+)\\$p|c)");
        std::string fresh = run.output.substr(scanned);
        size_t answered = 0; // where the last question answered ends
        for (std::sregex_iterator it(fresh.begin(), fresh.end(), question), end; it != end; ++it) {
            std::string answer = (*it)[2].matched ? "\x1b[?" + (*it)[2].str() + ";2$y" : "\x1b[?62;22c";
            due.emplace_back(nowMs() + delayMs, answer);
            answered = size_t(it->position() + it->length());
        }
        // A question cut by the read is looked at again with the rest.
        size_t lastEsc = fresh.rfind('\x1b');
        bool cut = lastEsc != std::string::npos && lastEsc >= answered && fresh.size() - lastEsc < 12;
        scanned += cut ? lastEsc : fresh.size();
    }
    // Reads the program's output and sends the answers whose time has come,
    // for `ms` milliseconds.
    void runFor(int ms) {
        for (int64_t end = nowMs() + ms; nowMs() < end;) {
            run.drain(2);
            look();
            while (!due.empty() && due.front().first <= nowMs()) {
                run.type(due.front().second);
                due.erase(due.begin());
            }
        }
    }
};

// No answer from the terminal may be left for what reads it after the
// program (a shell would take it as typed): no question goes out with the
// last frame, and the answers to those asked are read before the terminal
// is given back, whether the program ends by Esc at once, by Esc or Ctrl-C
// while answers are on their way, or by a signal. The test holds the
// terminal open after the program, as a shell would, and reads what is left.
TEST(TerminalEndToEnd, NoAnswerIsLeftForTheShell) {
    enum class End { EscAtOnce, EscWhileAnswersCome, CtrlCWhileAnswersCome, SignalWhileAnswersCome };
    for (End end : {End::EscAtOnce, End::EscWhileAnswersCome, End::CtrlCWhileAnswersCome, End::SignalWhileAnswersCome}) {
        SCOPED_TRACE(int(end));
        ProgramRun run(80, 25);
        int shell = open(ptsname(run.master), O_RDWR | O_NOCTTY);
        ASSERT_GE(shell, 0);
        // The terminal answers each question as soon as it reads it: the
        // answers are on their way while the program ends, whatever the load.
        LateAnswers terminal{run, 0, 0, {}};
        auto readUntil = [&run](const std::string& text) {
            for (int second = 0; second < 30; second++)
                if (run.readUntil(text)) return true;
            return false;
        };
        ASSERT_TRUE(readUntil(kFirstScreen));
        if (end != End::EscAtOnce) {
            run.type("\x1b[6~"); // PgDn: the second frame, which asks
            ASSERT_TRUE(readUntil("\x1b[c"));
            terminal.look();
        }
        if (end == End::SignalWhileAnswersCome) kill(run.pid, SIGTERM);
        else run.type(end == End::CtrlCWhileAnswersCome ? "\x03" : "\x1b");
        int status = -1;
        for (int i = 0; i < 3000 && run.pid > 0; i++) {
            terminal.runFor(10);
            if (waitpid(run.pid, &status, WNOHANG) == run.pid) run.pid = -1;
        }
        ASSERT_EQ(run.pid, -1) << "the program did not end";
        // Its last output: no question in it is left without its answer.
        run.drain(0);
        terminal.look();
        EXPECT_TRUE(terminal.due.empty());
        termios t{};
        tcgetattr(shell, &t);
        t.c_lflag &= ~tcflag_t(ICANON | ECHO);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        tcsetattr(shell, TCSANOW, &t);
        char left[256];
        ssize_t n = read(shell, left, sizeof left);
        EXPECT_LE(n, 0) << testing::PrintToString(std::string(left, size_t(n > 0 ? n : 0)));
        // And nothing asked after the screen was given back.
        size_t restored = lastPrivateMode(run.output, 1049, 'l');
        ASSERT_NE(restored, std::string::npos);
        std::string after = run.output.substr(restored);
        EXPECT_EQ(after.find("$p"), std::string::npos);
        EXPECT_EQ(after.find("\x1b[c"), std::string::npos);
        close(shell);
    }
}

// ravelin view: the source on the terminal at once, as the program built
// from it shows it, its colour argument passed on, and no file written.
TEST(RavelinView, ShowsTheSourceAsItsProgramWouldAndWritesNothing) {
    if (runner()) GTEST_SKIP() << "ravelin runs on this machine only";
    std::string dir = scratchDirectory();
    writeFile(dir + "/doc.txt", "{header f}A viewed document\n{b}First{/b} line \u2014 with a dash\n"
                                "\t1{link end} To the end\n{anchor end}The end.\n");
    // The program under test takes one argument: the colour, after the source.
    writeFile(dir + "/view", std::string("#!/bin/sh\nexec ") + RAVELIN_BINARY + " view " + dir + "/doc.txt \"$@\"\n");
    ASSERT_EQ(chmod((dir + "/view").c_str(), 0755), 0);
    ASSERT_EQ(runRavelin("build " + dir + "/doc.txt -o " + dir + "/built").exitCode, 0);
    const std::string files = namesIn(dir);

    for (const char* colour : {static_cast<const char*>(nullptr), "3"}) {
        SCOPED_TRACE(colour ? colour : "no colour");
        ProgramRun viewed(80, 25, colour, nullptr, (dir + "/view").c_str());
        ProgramRun built(80, 25, colour, nullptr, (dir + "/built").c_str());
        ASSERT_TRUE(viewed.readUntil(kFirstScreen)) << viewed.output;
        ASSERT_TRUE(built.readUntil(kFirstScreen));
        viewed.settle();
        built.settle();
        TermModel a = viewed.shown(), b = built.shown();
        EXPECT_NE(rowUtf8(a, 0).find("A viewed document"), std::string::npos) << rowUtf8(a, 0);
        EXPECT_EQ(rowUtf8(a, 1).substr(0, 26), "First line - with a dash  ");
        for (int r = 0; r < 25; r++) {
            EXPECT_EQ(rowUtf8(a, r), rowUtf8(b, r)) << "row " << r;
            for (int c = 0; c < 80; c++)
                EXPECT_TRUE(a.at(r, c).fg == b.at(r, c).fg && a.at(r, c).bg == b.at(r, c).bg) << r << "," << c;
        }
        viewed.type("1"); // the menu's link, resolved from its anchor
        ASSERT_TRUE(viewed.readUntil("The end."));
        viewed.type("\x1b");
        EXPECT_EQ(viewed.exitCode(), 0);
        EXPECT_TRUE(viewed.modesAsBefore());
    }
    ProgramRun badColour(80, 25, "99", nullptr, (dir + "/view").c_str());
    badColour.finish();
    // After the source's warning, as the program built from it would.
    const std::string message = "\r\nValid colours 0..18\r\n";
    ASSERT_GE(badColour.output.size(), message.size());
    EXPECT_EQ(badColour.output.substr(badColour.output.size() - message.size()), message);
    EXPECT_EQ(badColour.output.find("\x1b["), std::string::npos) << badColour.output;
    EXPECT_EQ(namesIn(dir), files);

    // A text the standard record cannot hold: its large record goes with the
    // program into memory, and End reaches its last line.
    std::string lines = "p\tLong\n";
    for (int k = 1; k <= 7200; k++) lines += "line " + std::to_string(k) + "\n";
    writeFile(dir + "/long.txt", lines);
    writeFile(dir + "/view", std::string("#!/bin/sh\nexec ") + RAVELIN_BINARY + " view " + dir + "/long.txt\n");
    {
        ProgramRun longer(80, 25, nullptr, nullptr, (dir + "/view").c_str());
        ASSERT_TRUE(longer.readUntil("line 2")) << longer.output;
        longer.settle();
        longer.type("\x1b[F");
        longer.settle();
        TermModel m = longer.shown();
        EXPECT_EQ(rowUtf8(m, 23).substr(0, 10), "line 7200 ");
        longer.type("\x1b");
        EXPECT_EQ(longer.exitCode(), 0);
    }

    // A source name longer than a memory file's (249 bytes): the memory
    // file takes it cut, and the document shows.
    for (size_t length : {250, 255}) {
        SCOPED_TRACE(length);
        const std::string name = dir + "/" + std::string(length - 4, 'n') + ".txt";
        writeFile(name, "p\tLong name\nshown\n");
        writeFile(dir + "/view", std::string("#!/bin/sh\nexec ") + RAVELIN_BINARY + " view " + name + "\n");
        ProgramRun named(80, 25, nullptr, nullptr, (dir + "/view").c_str());
        ASSERT_TRUE(named.readUntil("shown")) << named.output;
        named.type("\x1b");
        EXPECT_EQ(named.exitCode(), 0);
    }

    // Refused before anything is drawn: a source with a fault, and an output
    // that is no terminal.
    writeFile(dir + "/bad.txt", "x{link nowhere}\n");
    writeFile(dir + "/view", std::string("#!/bin/sh\nexec ") + RAVELIN_BINARY + " view " + dir + "/bad.txt\n");
    ProgramRun bad(80, 25, nullptr, nullptr, (dir + "/view").c_str());
    EXPECT_EQ(bad.exitCode(), 1);
    EXPECT_NE(bad.output.find(dir + "/bad.txt:1:2: error: no anchor is named nowhere"), std::string::npos)
        << bad.output;
    EXPECT_EQ(bad.output.find("\x1b["), std::string::npos) << bad.output;
    CommandRun piped = runRavelin("view " + dir + "/doc.txt");
    EXPECT_EQ(piped.exitCode, 1);
    EXPECT_NE(piped.err.find("standard output is none"), std::string::npos) << piped.err;
    EXPECT_EQ(piped.out, "");
}

// ravelin view --watch: each save (in place, or by rename as many editors
// save) shows the document again at the reader's top line; a refused save
// puts its refusal on the bottom row over the document as it was, where it
// stays as the reader moves on, until the next save; Esc ends it with the
// terminal given back.
TEST(RavelinView, WatchShowsEachSaveAgainAtTheReadersTopLine) {
    if (runner()) GTEST_SKIP() << "ravelin runs on this machine only";
    const std::string dir = scratchDirectory();
    auto text = [](const std::string& word) {
        std::string s = "p\tWatched\n";
        for (int k = 1; k <= 300; k++) s += word + " " + std::to_string(k) + "\n";
        return s;
    };
    writeFile(dir + "/doc.txt", text("first"));
    writeFile(dir + "/view", std::string("#!/bin/sh\nexec ") + RAVELIN_BINARY + " view --watch " + dir + "/doc.txt\n");
    ASSERT_EQ(chmod((dir + "/view").c_str(), 0755), 0);
    ProgramRun run(80, 25, nullptr, nullptr, (dir + "/view").c_str());
    ASSERT_TRUE(run.readUntil(kFirstScreen)) << run.output;
    run.settle();
    run.type("\x1b[6~\x1b[6~\x1b[B"); // two pages and a line on
    run.settle();
    TermModel before = run.shown();
    const std::string top = trimmed(rowUtf8(before, 1));
    ASSERT_NE(top, "first 1");
    int number = std::stoi(top.substr(top.find(' ')));

    struct Save {
        const char* what;
        std::string word; // of the new text; empty: a refused one
        bool byRename;
    } saves[] = {
        {"saved in place", "second", false},
        {"saved by rename", "third", true},
        {"refused", "", false},
        {"saved again after the refusal", "fourth", false},
    };
    size_t shown = 0; // where the screen of the viewer in use was drawn from
    for (const Save& s : saves) {
        SCOPED_TRACE(s.what);
        const size_t from = run.output.size();
        const std::string bytes = s.word.empty() ? "p\tWatched\nx{link nowhere}\n" : text(s.word);
        if (s.byRename) {
            writeFile(dir + "/.doc.txt.new", bytes);
            ASSERT_EQ(rename((dir + "/.doc.txt.new").c_str(), (dir + "/doc.txt").c_str()), 0);
        } else {
            writeFile(dir + "/doc.txt", bytes);
        }
        ASSERT_TRUE(run.readUntil(s.word.empty() ? "no anchor is named nowhere" : kFirstScreen, from)) << run.output;
        run.settle();
        if (!s.word.empty()) shown = from;
        TermModel m = run.shown(0, shown);
        const std::string bottom = rowUtf8(m, 24);
        if (s.word.empty()) {
            EXPECT_EQ(trimmed(rowUtf8(m, 1)), "third " + std::to_string(number));
            const std::string refusal = rowUtf8(m, 24, 8, 66), status = rowUtf8(m, 24, 74);
            EXPECT_EQ(refusal.rfind("2:2: error: no anchor is named nowhere", 0), 0u) << bottom;
            // A step on: the status's number changes beside the refusal, which stays.
            run.type("\x1b[B");
            run.settle();
            m = run.shown(0, shown);
            EXPECT_EQ(trimmed(rowUtf8(m, 1)), "third " + std::to_string(++number));
            EXPECT_EQ(rowUtf8(m, 24, 8, 66), refusal) << rowUtf8(m, 24);
            EXPECT_NE(rowUtf8(m, 24, 74), status) << rowUtf8(m, 24);
        } else {
            EXPECT_EQ(trimmed(rowUtf8(m, 1)), s.word + " " + std::to_string(number));
            EXPECT_EQ(bottom.find("error"), std::string::npos) << bottom;
        }
    }
    run.type("\x1b");
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(run.modesAsBefore());
}

} // namespace

// The letters and digits of a terminal's output, past its control
// sequences: wine's console draws each blank as a move.
std::string lettersAndDigits(const std::string& output) {
    std::string out;
    for (size_t i = 0; i < output.size(); i++) {
        if (output[i] == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
            for (i += 2; i < output.size() && !(output[i] >= 0x40 && output[i] <= 0x7E); i++) {
            }
            continue;
        }
        if (std::isalnum(uint8_t(output[i]))) out += output[i];
    }
    return out;
}

// The Windows program under wine, on the pseudo-terminal wine's console
// draws on: the keys of a reading (pages, Ctrl-PgDn, help, find, a link),
// a print to a file, a file named as the printer device ("lpt1.txt", which
// Windows takes as the printer whatever its folder) going to the printer
// RAVELIN_LPT1 names, the exit codes of Esc and Ctrl-C, and the refusals
// of a small console and a bad colour. Run by ctest
// with RAVELIN_TEST_RUNNER set to wine and the program folder of the
// Windows programs.
TEST(WindowsEndToEnd, FindsAnAccentedWordTypedAsUtf8) {
    if (!runner() || !std::strstr(runner(), "wine")) GTEST_SKIP() << "runs under wine: RAVELIN_TEST_RUNNER";
    expectAccentedFind("windows", ".exe");
}

TEST(WindowsEndToEnd, TourKeysPrintingAndExitCodes) {
    if (!runner() || !std::strstr(runner(), "wine")) GTEST_SKIP() << "runs under wine: RAVELIN_TEST_RUNNER";
    char dir[] = "/tmp/rw-XXXXXX"; // short: a file name field holds 28 characters
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string printer = std::string(dir) + "/printed";
    std::string windowsDir = std::string("Z:") + dir; // wine's drive for the root
    std::replace(windowsDir.begin(), windowsDir.end(), '/', '\\');
    const std::string tour = programDir() + "/tour.exe";
    Document d = readDocument("../examples/tour");
    {
        ProgramRun run(80, 25, nullptr, nullptr, tour.c_str(), printer.c_str());
        ASSERT_TRUE(run.readUntil(kFirstScreen));
        run.settle();
        TermModel first = run.shown();
        EXPECT_EQ(trimmed(rowUtf8(first, 0)), trimmed(d.title));
        expectPage(first, d, 1, "first screen");
        expectStatus(first, false, 23, "first screen");

        const struct {
            const char* keys;
            size_t top;
            const char* what;
        } steps[] = {
            {"\x1b[6~", 23, "PgDn"}, {"\x1b[B", 24, "Down"}, {"\x1b[5~", 2, "PgUp"},
            {"\x1b[6;5~", d.lines.size() - 22, "Ctrl-PgDn"}, {"\x1b[H", 1, "Home"},
            {"1", 18, "the link of digit 1"}, {"\x1b" "0", 1, "Alt-0"},
        };
        for (const auto& step : steps) {
            run.type(step.keys);
            run.settle();
            TermModel m = run.shown();
            expectPage(m, d, step.top, step.what);
        }

        run.type("\x1bOP");
        ASSERT_TRUE(run.readUntil("- Press any key to exit help -"));
        run.type(" ");
        run.settle();
        run.type("fcolours\r");
        run.settle();
        TermModel found = run.shown();
        bool shows = false;
        for (int row = 1; row <= 23; row++) shows |= rowUtf8(found, row).find("Colours") != std::string::npos;
        EXPECT_TRUE(shows) << "find colours";

        // The whole text to a file, without printer codes.
        run.type("pfwn");
        ASSERT_TRUE(run.readUntil("OUTFILE"));
        run.settle();
        run.type(windowsDir + "\\out.txt\r");
        run.settle();
        // Then to a file named as the printer device.
        run.type("pfwn");
        run.settle();
        ASSERT_TRUE(run.readUntil("OUTFILE"));
        run.type(windowsDir + "\\lpt1.txt\r");
        ASSERT_TRUE(run.readUntil("Overwrite")); // a device always exists
        run.type("y");
        run.settle();
        run.type("\x1b");
        EXPECT_EQ(run.exitCode(), 0);
    }
    std::ifstream out(std::string(dir) + "/out.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Moving through a document\r\n"), std::string::npos);
    std::ifstream lpt(printer, std::ios::binary);
    std::string printed((std::istreambuf_iterator<char>(lpt)), std::istreambuf_iterator<char>());
    EXPECT_EQ(printed, text) << "lpt1.txt is the printer";
    struct stat st;
    EXPECT_NE(stat((std::string(dir) + "/lpt1.txt").c_str(), &st), 0);
    {
        // No RAVELIN_LPT1: the spooler's default printer, and wine here has none.
        ProgramRun run(80, 25, nullptr, nullptr, tour.c_str());
        ASSERT_TRUE(run.readUntil(kFirstScreen));
        run.type("ppw");
        ASSERT_TRUE(run.readUntil("PRINTER NOT READY"));
        run.settle();
        run.type("\x03");
        EXPECT_EQ(run.exitCode(), 255);
        EXPECT_NE(run.output.find("^C"), std::string::npos);
    }
    // A console below 80 x 24 is refused; a bad colour says so at the cursor.
    for (auto [columns, rows] : {std::pair{79, 25}, std::pair{80, 23}}) {
        ProgramRun run(columns, rows, nullptr, nullptr, tour.c_str());
        int status = run.finish();
        ASSERT_TRUE(WIFEXITED(status)) << columns << " x " << rows;
        EXPECT_EQ(WEXITSTATUS(status), 1) << columns << " x " << rows;
        EXPECT_NE(lettersAndDigits(run.output).find("itmustbeatleast80x24"), std::string::npos) << run.output;
    }
    {
        ProgramRun run(80, 25, "19", nullptr, tour.c_str());
        EXPECT_EQ(run.exitCode(), 0);
        EXPECT_NE(lettersAndDigits(run.output).find("Validcolours018"), std::string::npos) << run.output;
    }
    for (const char* name : {"/out.txt", "/printed"}) std::remove((std::string(dir) + name).c_str());
    rmdir(dir);
}

// The Windows program of a million lines, as the terminal's.
TEST(WindowsEndToEnd, ALargeDocumentFromTheFirstLineToTheLastFindLinksAndPrint) {
    if (!runner() || !std::strstr(runner(), "wine")) GTEST_SKIP() << "runs under wine: RAVELIN_TEST_RUNNER";
    LargeDocument d = largeDocument("windows");
    std::string file = "Z:" + d.dir + "\\p.txt"; // wine's drive for the root
    std::replace(file.begin(), file.end(), '/', '\\');
    largeDocumentRun(d, file);
    removeLargeDocument(d);
}

// NO_COLOR set and not empty: the Windows program answers as a monochrome
// display and draws scheme 0 in the console's own colours (wine's console is
// light grey on black, which it sends as the default colours): the bars
// reversed, the help window intense, no colour anywhere. Set but empty, the
// document keeps its colours.
TEST(WindowsEndToEnd, NoColourIsMonochrome) {
    if (!runner() || !std::strstr(runner(), "wine")) GTEST_SKIP() << "runs under wine: RAVELIN_TEST_RUNNER";
    const std::string tour = programDir() + "/tour.exe";
    auto grey = [](const TermModel::Cell& c) {
        return (c.fg == -1 || c.fg == 0 || c.fg == 7 || c.fg == 15) && (c.bg == -1 || c.bg == 0 || c.bg == 7);
    };
    for (const char* noColor : {"1", ""}) {
        ProgramRun run(80, 25, nullptr, noColor, tour.c_str());
        ASSERT_TRUE(run.readUntil(kFirstScreen));
        run.settle();
        TermModel first = run.shown();
        size_t coloured = 0;
        for (const TermModel::Cell& c : first.cells) coloured += grey(c) ? 0 : 1;
        if (*noColor) {
            EXPECT_EQ(coloured, 0u) << "NO_COLOR=1";
            for (int row : {0, 24})
                for (int c = 0; c < 80; c++)
                    EXPECT_TRUE(first.at(row, c).fg == 0 && first.at(row, c).bg == 7) << "row " << row << " col " << c;
            run.type("\x1bOP");
            ASSERT_TRUE(run.readUntil("- Press any key to exit help -"));
            run.settle();
            TermModel help = run.shown();
            size_t at = rowUtf8(help, 3).find("- Help -");
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(help.at(3, 40).fg, 15) << "the help window: 0x0F, intense";
            for (const TermModel::Cell& c : help.cells) EXPECT_TRUE(grey(c)) << "a colour in the help window";
            run.type(" "); // any key leaves help
            run.settle();
        } else {
            EXPECT_GT(coloured, 1000u) << "NO_COLOR empty: the document's colours";
        }
        run.type("\x1b");
        int status = run.finish();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// The console's window resized while the program runs (wine's console
// takes no size from its pseudo-terminal, so a helper in the same console
// sets it, with its buffer or, as a console that sends no event for it,
// alone): the page laid out for the new height, its top line kept, the
// status on the window's last row; below 80 x 24 the notice; back to
// 80 x 25, the page again; inside help, help whole until it ends. Wine
// draws the window's rows alone: rows below it keep what they last showed.
TEST(WindowsEndToEnd, TheConsoleFollowsItsWindow) {
    const char* steps = std::getenv("RAVELIN_TEST_WINDOW_STEPS");
    if (!runner() || !std::strstr(runner(), "wine") || !steps)
        GTEST_SKIP() << "runs under wine: RAVELIN_TEST_RUNNER, RAVELIN_TEST_WINDOW_STEPS";
    char dir[] = "/tmp/rw-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    auto windowsPath = [](std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return "Z:" + path;
    };
    const std::string sizeFile = std::string(dir) + "/window";
    const std::string tour = windowsPath(programDir() + "/tour.exe");
    const std::string variable = "RAVELIN_TEST_WINDOW=" + windowsPath(sizeFile);
    const Document d = readDocument("../examples/tour");
    ProgramRun run(80, 40, tour.c_str(), nullptr, steps, nullptr, variable.c_str());
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    run.settle();
    TermModel first = run.shown();
    expectPage(first, d, 1, "at 80 x 40");
    expectStatus(first, false, 38, "at 80 x 40");
    run.type("\x1b[B"); // Down: line 2 on top
    run.settle();
    // The window made width x height (its buffer too, unless `how` says
    // "window"); what the pseudo-terminal shows once its row `row` holds
    // `text` (blank: nothing), or ten seconds have passed.
    auto resize = [&](int width, int height, int row, const std::string& text, const char* how = "") {
        std::ofstream(sizeFile) << width << " " << height << " " << how;
        auto shows = [&](TermModel& m) {
            return text.empty() ? trimmed(rowUtf8(m, row)).empty() : rowUtf8(m, row).find(text) != std::string::npos;
        };
        TermModel m = run.shown();
        for (int i = 0; i < 30 && !shows(m); i++) {
            run.settle();
            m = run.shown();
        }
        return m;
    };
    auto expectLaid = [&](int rows, const char* how) {
        const std::string what = "at 80 x " + std::to_string(rows) + " " + how;
        TermModel m = resize(80, rows, rows - 1, "Esc: quit", how);
        for (int row = 1; row <= rows - 2; row++)
            EXPECT_EQ(trimmed(rowUtf8(m, row, 0, 80)), d.lines[size_t(row)]) << what << ", row " << row + 1;
        EXPECT_EQ(rowUtf8(m, rows - 1, 0, 7), " More..") << what;
        char number[8];
        std::snprintf(number, sizeof number, "%4d", rows - 1);
        EXPECT_EQ(rowUtf8(m, rows - 1, 75, 4), number) << what;
    };
    expectLaid(30, "window"); // no event: found by looking at the window
    TermModel small = resize(60, 20, 0, "Make the window");
    EXPECT_EQ(trimmed(rowUtf8(small, 0, 0, 60)), "Make the window at least 80 x 24 to read on (it is 60 x 20)");
    expectLaid(25, "buffer");
    // Inside help the window shows the old screen, help whole; the page is
    // laid out for the new height once help ends.
    run.type("\x1bOP");
    ASSERT_TRUE(run.readUntil("- Press any key to exit help -"));
    run.settle();
    TermModel help = resize(80, 30, 29, "");
    EXPECT_NE(rowUtf8(help, 21).find("- Press any key to exit help -"), std::string::npos) << rowUtf8(help, 21);
    for (int row = 25; row < 30; row++)
        EXPECT_EQ(trimmed(rowUtf8(help, row)), "") << "below the old screen, row " << row + 1;
    run.type(" ");
    expectLaid(30, "buffer");
    run.type("\x1b");
    EXPECT_EQ(run.exitCode(), 0);
    std::filesystem::remove_all(dir);
}

// A file job to the console, under any of the names that open it, or to the
// host's terminal through wine's drive: "File not found", no question about
// overwriting, and none of the document's text reaches the screen raw. A
// console named as the printer is not ready.
TEST(WindowsEndToEnd, AConsoleIsNoPrintFile) {
    if (!runner() || !std::strstr(runner(), "wine")) GTEST_SKIP() << "runs under wine: RAVELIN_TEST_RUNNER";
    const std::string tour = programDir() + "/tour.exe";
    ProgramRun run(80, 25, nullptr, nullptr, tour.c_str());
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    run.settle();
    size_t start = run.output.size();
    for (const char* name : {"CON", "CONOUT$", "CONIN$", "con.txt", "\\\\.\\CONOUT$", "Z:\\dev\\tty"}) {
        size_t from = run.output.size();
        run.type("pfwn");
        ASSERT_TRUE(run.readUntil("OUTFILE", from)) << name;
        run.settle();
        run.type(std::string(name) + "\r");
        EXPECT_TRUE(run.readUntil("File not found", from)) << name;
        usleep(2000000); // the message stands for two seconds
        run.settle();
    }
    std::string after = run.output.substr(start);
    EXPECT_EQ(after.find("Overwrite"), std::string::npos);
    EXPECT_EQ(after.find("Thank you for taking the tour"), std::string::npos) << "the text went to the console";
    run.type("\x1b");
    EXPECT_EQ(run.exitCode(), 0);
    // Nor is the console a printer.
    for (const char* printer : {"CON", "CONOUT$"}) {
        ProgramRun job(80, 25, nullptr, nullptr, tour.c_str(), printer);
        ASSERT_TRUE(job.readUntil(kFirstScreen)) << printer;
        job.settle();
        job.type("ppw");
        EXPECT_TRUE(job.readUntil("PRINTER NOT READY")) << printer;
        job.type("\x03");
        job.finish();
    }
}
