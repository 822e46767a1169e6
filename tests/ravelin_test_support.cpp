/*
 * Runs the built ravelin through the shell, catching its output in files of a scratch directory
 * that is removed once they are read.
 */
#include "tests/ravelin_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

std::string scratchDirectory() {
    std::string dir = "/tmp/ravelin_test.XXXXXX";
    // mkdtemp overwrites the six X's in place, so dir then holds the real name.
    if (!mkdtemp(dir.data())) std::abort();
    return dir;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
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
    // Nothing is put between prefix and program, so a prefix must end in its own space.
    std::string command = prefix + std::string(RAVELIN_BINARY) + " " + arguments + " >" + dir + "/out 2>" + dir + "/err";
    int status = std::system(command.c_str());
    CommandRun r;
    // A wait status of 0x0200 gives 2; a shell ended by a signal gives -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(dir + "/out");
    r.err = readFile(dir + "/err");
    std::system(("rm -rf " + dir).c_str());
    return r;
}
