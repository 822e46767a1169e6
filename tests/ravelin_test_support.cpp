#include "tests/ravelin_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

std::string scratchDirectory() {
    std::string dir = "/tmp/ravelin_test.XXXXXX";
    if (!mkdtemp(dir.data())) std::abort();
    return dir;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

CommandRun runRavelin(const std::string& arguments, const std::string& prefix) {
    std::string dir = scratchDirectory();
    std::string command = prefix + std::string(RAVELIN_BINARY) + " " + arguments + " >" + dir + "/out 2>" + dir + "/err";
    int status = std::system(command.c_str());
    CommandRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(dir + "/out");
    r.err = readFile(dir + "/err");
    std::system(("rm -rf " + dir).c_str());
    return r;
}

int runOnPty(const std::string& dir, const std::string& command, const std::string& title, std::string& output) {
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
        if (!escSent && output.find(title) != std::string::npos &&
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

std::optional<std::string> sevenBitBytes(const std::string& text) {
    std::string out;
    unsigned held = 0, bits = 0;
    for (size_t i = 0; i < text.size(); i++) {
        unsigned v = uint8_t(text[i]);
        if (v == 0x7F) {
            if (++i == text.size()) return std::nullopt;
            v = uint8_t(text[i]) ^ 64;
            if (v != 0 && v != '\r' && v != '<' && v != 0x7F) return std::nullopt;
        } else if (v == 0 || v == '\r' || v == '<' || v > 0x7F) {
            return std::nullopt;
        }
        held |= v << bits;
        if ((bits += 7) >= 8) {
            out += char(held & 0xFF);
            held >>= 8;
            bits -= 8;
        }
    }
    return out;
}
