// `ravelin view --watch`: a source shown on the terminal and shown again,
// at the same top line, each time it is saved.
#pragma once

#include <string>
#include <string_view>

#include "ravelin/commands.h"

// Shows `source` as viewCommand does, in a viewer of its own, and watches
// the source's folder (inotify: a save in place and a save by rename alike).
// Each save builds the source again: a sound one replaces the viewer with
// one of the new text at the top line the reader had; a refused one keeps
// the viewer and puts the first refusal on the bottom row until the next
// save. The viewer's end (Esc, Ctrl-C) ends it, with the viewer's exit code.
// The top line goes through a page shared with the viewer only, named in
// the record of the viewer's copy in memory (program/main.cpp).
int watchCommand(const std::string& source, const SourceOptions& options, const std::string& colour,
                 std::string_view templateImage);
