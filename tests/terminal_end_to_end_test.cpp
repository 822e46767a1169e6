// The sample program in a pseudo-terminal: the terminal's modes are the
// same after every way out, and the refusals and the colour message.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct ProgramRun {
    pid_t pid = -1;
    int master = -1;
    std::string output;
    termios before{};

    // Starts the sample on a pseudo-terminal of the given size.
    ProgramRun(int columns, int rows, const char* arg = nullptr, const char* noColor = nullptr) {
        winsize ws{};
        ws.ws_col = uint16_t(columns);
        ws.ws_row = uint16_t(rows);
        pid = forkpty(&master, nullptr, nullptr, &ws);
        if (pid == 0) {
            const char* argv[] = {SAMPLE_PROGRAM, arg, nullptr};
            std::string noColorVar = std::string("NO_COLOR=") + (noColor ? noColor : "");
            const char* envp[] = {"TERM=xterm-256color", "LANG=C.UTF-8", noColorVar.c_str(), nullptr};
            execve(SAMPLE_PROGRAM, const_cast<char**>(argv), const_cast<char**>(envp));
            _exit(127);
        }
        tcgetattr(master, &before); // the pseudo-terminal's modes as the program finds them
    }
    ~ProgramRun() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0) close(master);
    }
    // Reads output until `text` shows (true) or a second passes.
    bool readUntil(const std::string& text) {
        for (int i = 0; i < 100 && output.find(text) == std::string::npos; i++) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                char buf[8192];
                ssize_t n = read(master, buf, sizeof buf);
                if (n <= 0) break;
                output.append(buf, size_t(n));
            }
        }
        return output.find(text) != std::string::npos;
    }
    void type(const std::string& keys) { ASSERT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size())); }
    // Waits for the program's end; gives its wait status.
    int finish() {
        int status = 0;
        for (int i = 0; i < 300; i++) {
            drain(10);
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                drain(0);
                return status;
            }
        }
        return -1;
    }
    void drain(int ms) {
        pollfd p{master, POLLIN, 0};
        while (poll(&p, 1, ms) > 0) {
            char buf[8192];
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) { // the program has closed the terminal: wait for its end
                usleep(useconds_t(ms) * 1000);
                return;
            }
            output.append(buf, size_t(n));
        }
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

TEST(TerminalEndToEnd, EscEndsWithTheTerminalGivenBack) {
    ProgramRun run(80, 25);
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    EXPECT_NE(run.output.find("\x1b[?1049h"), std::string::npos);
    termios raw{};
    tcgetattr(run.master, &raw);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
    run.type("\x1b[6~"); // PgDn
    ASSERT_TRUE(run.readUntil("45"));
    run.type("\x1b");
    int status = run.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(run.modesAsBefore());
    std::string tail = run.output.substr(run.output.rfind("\x1b[2J"));
    for (const char* mode : {"\x1b[?1049l", "\x1b[?25h", "\x1b[?7h", "\x1b[0m", "\x1b[?2004l"})
        EXPECT_NE(tail.find(mode), std::string::npos) << testing::PrintToString(std::string(mode));
}

TEST(TerminalEndToEnd, CtrlCEndsWithCaretCAfterTheRestore) {
    ProgramRun run(80, 25);
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    run.type("\x03");
    int status = run.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_TRUE(run.modesAsBefore());
    size_t left = run.output.rfind("\x1b[?1049l");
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
            EXPECT_NE(run.output.find("\x1b[?1049l"), std::string::npos) << sig;
        }
    }
}

TEST(TerminalEndToEnd, ResizeRepaintsWhatFits) {
    ProgramRun run(80, 25);
    ASSERT_TRUE(run.readUntil(kFirstScreen));
    winsize ws{};
    ws.ws_col = 60;
    ws.ws_row = 20;
    ioctl(run.master, TIOCSWINSZ, &ws);
    run.output.clear();
    ASSERT_TRUE(run.readUntil("\x1b[2J"));
    ASSERT_TRUE(run.readUntil("Sample document of the viewer"));
    EXPECT_EQ(run.output.find("\x1b[21;"), std::string::npos); // nothing below row 20
    run.type("\x1b");
    EXPECT_EQ(WEXITSTATUS(run.finish()), 0);
}

TEST(TerminalEndToEnd, TooSmallTerminalIsRefused) {
    for (auto [columns, rows] : {std::pair{79, 25}, std::pair{80, 23}}) {
        ProgramRun run(columns, rows);
        int status = run.finish();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(run.output.find("at least 80 x 24"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("\x1b["), std::string::npos);
        EXPECT_TRUE(run.modesAsBefore());
    }
}

TEST(TerminalEndToEnd, OutputThatIsNotATerminalIsRefused) {
    int out[2], err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        execl(SAMPLE_PROGRAM, SAMPLE_PROGRAM, nullptr);
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    char buf[512] = {};
    ssize_t n = read(err[0], buf, sizeof buf - 1);
    EXPECT_GT(n, 0);
    EXPECT_NE(std::string(buf).find("standard output is not a terminal"), std::string::npos) << buf;
    EXPECT_EQ(read(out[0], buf, sizeof buf), 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    close(out[0]);
    close(err[0]);
}

TEST(TerminalEndToEnd, BadColourMessageAtTheCursorAndNothingElse) {
    ProgramRun run(80, 25, "99");
    int status = run.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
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
    EXPECT_EQ(WEXITSTATUS(run.finish()), 0);
}

} // namespace
