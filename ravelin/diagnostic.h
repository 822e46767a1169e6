// A refusal or a warning, named by file, line and column.
#pragma once

#include <string>
#include <vector>

struct Diagnostic {
    std::string file;
    int line = 1;
    int column = 1;
    bool warning = false;
    std::string message;
};

using Diagnostics = std::vector<Diagnostic>;

// "file:line:column: error: message", the form compilers and editors read.
std::string formatDiagnostic(const Diagnostic& d);
bool hasErrors(const Diagnostics& ds);
