// A program run on a pseudo-terminal, the one way the tests start a program
// on a terminal: start it at a size, with its environment, read until a text
// shows, type to it, end it.
#pragma once

#include <gtest/gtest.h>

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
    // How the program is started.
    struct Start {
        int columns = 80, rows = 25;
        // The environment is `env` alone, not the test's own with TERM and `env` on top.
        bool envAlone = false;
        // The program waits until release(), so that the test can read the
        // terminal's settings as the program will find them.
        bool held = false;
    };

    pid_t pid = -1;
    int master = -1;
    int columns = 80, rows = 25;
    std::string output;

    // `argv[0]` is the program's path. `env` holds NAME=value pairs: on top
    // of the test's own environment with TERM=xterm-256color (a NAME= still
    // set, empty), or the whole environment with `envAlone`.
    PtyRun(const std::vector<std::string>& argv, const std::vector<std::string>& env) : PtyRun(argv, env, Start{}) {}
    PtyRun(const std::vector<std::string>& argv, const std::vector<std::string>& env, const Start& start)
        : columns(start.columns), rows(start.rows) {
        winsize ws{};
        ws.ws_col = uint16_t(columns);
        ws.ws_row = uint16_t(rows);
        if (start.held && ::pipe(gate_) != 0) return;
        pid = forkpty(&master, nullptr, nullptr, &ws);
        if (pid != 0) {
            if (start.held) ::close(gate_[0]);
            return;
        }
        if (start.held) {
            ::close(gate_[1]);
            char go;
            if (::read(gate_[0], &go, 1) != 1) ::_exit(126);
        }
        std::vector<char*> args, envp;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (start.envAlone) {
            for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
            envp.push_back(nullptr);
            ::execve(args[0], args.data(), envp.data());
        } else {
            ::setenv("TERM", "xterm-256color", 1);
            for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
            ::execv(args[0], args.data());
        }
        ::_exit(127);
    }
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;
    ~PtyRun() {
        if (gate_[1] >= 0) ::close(gate_[1]);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (master >= 0) ::close(master);
    }

    // A held program starts.
    void release() {
        if (gate_[1] < 0) return;
        if (::write(gate_[1], "g", 1) != 1) ADD_FAILURE() << "cannot start the program";
        ::close(gate_[1]);
        gate_[1] = -1;
    }

    // Reads until `text` shows after `from` (true), or the program's side
    // closes or `ms` pass (false).
    bool readUntil(const std::string& text, size_t from = 0, int ms = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (output.find(text, from) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{master, POLLIN, 0};
            int r = ::poll(&p, 1, int(left.count()));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0 || !take()) return output.find(text, from) != std::string::npos;
        }
        return true;
    }
    // Reads until the program has been quiet for `ms`; once its side has
    // closed, waits `ms` for its end and returns.
    void drain(int ms) {
        pollfd p{master, POLLIN, 0};
        while (::poll(&p, 1, ms) > 0)
            if (!take()) {
                ::usleep(useconds_t(ms > 0 ? ms : 1) * 1000);
                return;
            }
    }
    void type(const std::string& keys) {
        ASSERT_EQ(::write(master, keys.data(), keys.size()), ssize_t(keys.size()));
    }

    // Reads on until the program ends: its wait status, or -1 when it has
    // not ended within `ms`.
    int finish(int ms = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            drain(10);
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                drain(0);
                return status;
            }
        } while (std::chrono::steady_clock::now() < end);
        return -1;
    }
    // The same as an exit code: -1 when the program did not exit by itself
    // (a signal) or has not ended within `ms`.
    int exitCode(int ms = 10000) {
        const int status = finish(ms);
        return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // One read of what the program wrote; false once its side has closed.
    bool take() {
        char buffer[8192];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) return false;
        output.append(buffer, size_t(n));
        return true;
    }

    int gate_[2] = {-1, -1};
};
