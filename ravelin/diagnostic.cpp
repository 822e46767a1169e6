/*
 * Formats a diagnostic as one line and tells whether a list holds an error, warnings not counting.
 */
#include "ravelin/diagnostic.h"

#include "ravelin/text_out.h"

std::string formatDiagnostic(const Diagnostic& d) {
    return d.file + ":" + decimal(d.line) + ":" + decimal(d.column) +
           (d.warning ? ": warning: " : ": error: ") + d.message;
}

bool hasErrors(const Diagnostics& ds) {
    for (const Diagnostic& d : ds)
        if (!d.warning) return true;
    return false;
}
