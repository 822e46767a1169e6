// `ravelin view`: a source shown at once on the terminal, as its program
// would show it, with no file written.
#pragma once

#include <string>
#include <string_view>

#include "ravelin/commands.h"

// Runs the template carrying the record of `source` in place of ravelin,
// with `colour` as its argument when not empty. Returns only on a refusal:
// a fault of the source, a standard output that is no terminal, a program
// that cannot be run.
int viewCommand(const std::string& source, const SourceOptions& options, const std::string& colour,
                std::string_view templateImage);
