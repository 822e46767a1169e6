// Running the built ravelin and reading what it wrote, for the creator's tests.
#pragma once

#include <string>

struct CommandRun {
    int exitCode = -1;
    std::string out, err;
};

// A fresh directory of its own for one test.
std::string scratchDirectory();
// Runs ravelin with `arguments` through the shell; `prefix` goes before it
// (a limit, `timeout`).
CommandRun runRavelin(const std::string& arguments, const std::string& prefix = "");
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
