// Running the built ravelin and reading what it wrote, for the creator's tests.
#pragma once

#include <optional>
#include <string>

#include "ravelin/seven_bit.h"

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
// What a shell command writes to its standard output.
std::string commandOutput(const std::string& command);
// A readable source's text as a reader gets it, made here apart from
// ravelin's own reader: the tokens gone (a {link}'s digits with them), "{{"
// a "{", each Tab 8 blanks.
std::string readableText(const std::string& source);
// Runs `command` through sh in `dir` on a pseudo-terminal of 80 x 25; a
// program that shows its screen (`title` and its key bar on it) gets Esc.
// Its exit code, or -1 when it did not end within ten seconds.
int runOnPty(const std::string& dir, const std::string& command, const std::string& title, std::string& output);
