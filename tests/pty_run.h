// A program run on a pseudo-terminal of 80 x 25, for the tests that need a
// terminal but none of the end-to-end tests' machinery: start it with extra
// environment variables, read until a text shows, end it.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct PtyRun {
    pid_t pid = -1;
    int master = -1;
    std::string output;

    // `argv[0]` is the program's path; `env` holds NAME=value pairs set (or
    // with an empty value after '=', still set) on top of the test's own.
    PtyRun(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        pid = forkpty(&master, nullptr, nullptr, &ws);
        if (pid == 0) {
            ::setenv("TERM", "xterm-256color", 1);
            for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
    }
    ~PtyRun() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (master >= 0) ::close(master);
    }

    // Reads until `text` has been written (true) or the program's side
    // closes or ten seconds pass (false).
    bool readUntil(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (output.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{master, POLLIN, 0};
            int r = ::poll(&p, 1, int(left.count()));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            char buffer[4096];
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) return output.find(text) != std::string::npos;
            output.append(buffer, size_t(n));
        }
        return true;
    }
    void type(const std::string& keys) { [[maybe_unused]] ssize_t w = ::write(master, keys.data(), keys.size()); }

    // Reads to the end and waits for the program: its wait status.
    int finish() {
        readUntil(std::string(1, '\0') + "never written");
        int status = -1;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
};
