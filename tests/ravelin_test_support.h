// Running the built ravelin and reading what it wrote, for the creator's tests.
#pragma once

#include <string>

struct CommandRun {
    int exitCode = -1;
    std::string out, err;
};

// A fresh directory of its own for one test.
std::string scratchDirectory();
CommandRun runRavelin(const std::string& arguments);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
