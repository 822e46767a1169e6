#include "ravelin/diagnostic.h"

std::string formatDiagnostic(const Diagnostic& d) {
    return d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) +
           (d.warning ? ": warning: " : ": error: ") + d.message;
}

bool hasErrors(const Diagnostics& ds) {
    for (const Diagnostic& d : ds)
        if (!d.warning) return true;
    return false;
}
