/*
 * Runs the built program through the shell or on a pseudo-terminal and hands its output and exit
 * code back as plain values. Output passes through files in a fresh scratch directory, a pipe or
 * the terminal. The expected text of a source is worked out here too, by a small scanner.
 */
#include "tests/ravelin_test_support.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/pty_run.h"

std::string scratchDirectory() {
    std::string dir = "/tmp/ravelin_test.XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so the string itself is passed, not a
    // constant.
    if (!mkdtemp(dir.data())) std::abort();
    return dir;
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as "", the same as an empty one.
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
    // The redirections come last, so after a prefix such as "printf x | " they catch ravelin's
    // output.
    std::string command = prefix + std::string(RAVELIN_BINARY) + " " + arguments + " >" + dir + "/out 2>" + dir + "/err";
    int status = std::system(command.c_str());
    CommandRun r;
    // -1 lies outside 0 to 255, so an abnormal end cannot pass for an exit code.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(dir + "/out");
    r.err = readFile(dir + "/err");
    std::system(("rm -rf " + dir).c_str());
    return r;
}

std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

std::string readableText(const std::string& source) {
    std::string out;
    for (size_t i = 0; i < source.size(); i++) {
        if (source[i] == '{') {
            if (source.compare(i, 2, "{{") == 0) {
                out += '{';
                i++;
                continue;
            }
            size_t close = source.find('}', i);
            bool link = source.compare(i, close - i + 1, "{link}") == 0;
            // For "{link}12 x", i moves to the "}", then over 1 and 2; the loop's own step goes on
            // to the blank.
            i = close;
            while (link && i + 1 < source.size() && std::isdigit(uint8_t(source[i + 1]))) i++;
            continue;
        }
        out += source[i] == '\t' ? std::string(8, ' ') : std::string(1, source[i]);
    }
    return out;
}

int runOnPty(const std::string& dir, const std::string& command, const std::string& title, std::string& output) {
    PtyRun run({"/bin/sh", "-c", "cd '" + dir + "' && " + command}, {});
    // A screen shows its title and its key bar; a command that shows none
    // has ended when its side of the terminal closes.
    if (run.readUntil(title) && run.readUntil("Esc: quit")) run.type("\x1b");
    const int code = run.exitCode();
    output += run.output;
    return code;
}

