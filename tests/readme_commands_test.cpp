// The README's commands, run as a reader of it would run them: its example
// source written to notes.txt, then each command of its "Writing" block in
// that folder, the programs that show a screen on a pseudo-terminal, ended
// with Esc.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/ravelin_test_support.h"

namespace {

struct ReadmeExample {
    std::string source;                // the block that starts with {header f}
    std::vector<std::string> commands; // the block of ravelin and ./notes lines after it
};

ReadmeExample readmeExample() {
    std::ifstream in(std::string(DOCUMENTS_DIR) + "/../README.md");
    ReadmeExample e;
    std::string line;
    enum { Before, Source, Between, Commands, Done } at = Before;
    while (at != Done && std::getline(in, line)) {
        const bool code = line.rfind("    ", 0) == 0;
        if (at == Before && line.rfind("    {header f}", 0) == 0) at = Source;
        if (at == Source && !line.empty() && !code) at = Between;
        if (at == Between && code) at = Commands;
        if (at == Commands && !line.empty() && !code) at = Done;
        if (at == Source) e.source += (line.empty() ? "" : line.substr(4)) + "\n";
        if (at == Commands && code) e.commands.push_back(line.substr(4));
    }
    while (e.source.size() > 1 && e.source.substr(e.source.size() - 2) == "\n\n") e.source.pop_back();
    return e;
}

// Runs `command` in `dir` on a pseudo-terminal of 80 x 25; a program that
// shows its screen (its title on it) gets Esc. The exit code, or -1.
int runOnPty(const std::string& dir, const std::string& command, std::string& output) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return -1;
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        execl("/bin/sh", "sh", "-c", ("cd '" + dir + "' && " + command).c_str(), (char*)nullptr);
        _exit(127);
    }
    bool escSent = false, open = true;
    for (int i = 0; i < 1000; i++) { // ten seconds at most
        pollfd p{master, POLLIN, 0};
        if (open && poll(&p, 1, 10) > 0) {
            char buf[8192];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) output.append(buf, size_t(n));
            else open = false; // the terminal's last process has gone
        } else if (!open) {
            usleep(10000);
        }
        if (!escSent && output.find("A Short Example") != std::string::npos &&
            output.find("Esc: quit") != std::string::npos) {
            if (write(master, "\x1b", 1) != 1) break;
            escSent = true;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            close(master);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(master);
    return -1;
}

// Whether this build made the template of the target a command names.
bool targetBuilt(const std::string& command) {
    const size_t at = command.find("--target ");
    if (at == std::string::npos) return true;
    const std::string target = command.substr(at + 9, command.find(' ', at + 9) - at - 9);
#ifdef WEB_DIR
    if (target == "web") return true;
#endif
    return std::string("," CROSS_TARGETS ",").find("," + target + ",") != std::string::npos;
}

} // namespace

TEST(Readme, EveryCommandOfTheExampleRunsAsItSays) {
    const ReadmeExample e = readmeExample();
    ASSERT_NE(e.source, "") << "no example source in the README";
    ASSERT_FALSE(e.commands.empty()) << "no commands after the example";
    const std::string dir = scratchDirectory();
    writeFile(dir + "/notes.txt", e.source);
    const std::string ravelin = std::string(PROGRAM_DIR) + "/ravelin";
    bool viewed = false, built = false, ran = false;
    for (std::string command : e.commands) {
        SCOPED_TRACE(command);
        if (!targetBuilt(command)) {
            std::printf("skipped, its target's template was not built: %s\n", command.c_str());
            continue;
        }
        const size_t at = command.find("build/bin/ravelin");
        if (at != std::string::npos) command.replace(at, 17, ravelin);
        std::string output;
        EXPECT_EQ(runOnPty(dir, command, output), 0) << output;
        if (command.find(" view ") != std::string::npos) viewed = output.find("A Short Example") != std::string::npos;
        if (command == "./notes") ran = output.find("Opening an account") != std::string::npos;
        if (command.find(" build notes.txt") != std::string::npos) built = fileExists(dir + "/notes");
        if (command.find(" source notes") != std::string::npos) {
            EXPECT_NE(output.find("Opening an account"), std::string::npos) << output;
        }
    }
    EXPECT_TRUE(viewed) << "ravelin view showed no screen of the document";
    EXPECT_TRUE(built) << "ravelin build wrote no program beside the source";
    EXPECT_TRUE(ran) << "the program showed no screen of the document";
#ifdef WEB_DIR
    EXPECT_TRUE(fileExists(dir + "/notes.html"));
#endif
}
