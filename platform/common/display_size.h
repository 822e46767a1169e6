// A display whose size changes while the program runs, taken the same way by
// every front end with a window: the machine is told of a new height (capped
// at the video memory's rows) so that the program lays its page out again at
// the next turn of its key loop; below 80 x 24 the machine keeps its height
// and a one-line notice stands in for the screen until the display grows.
#pragma once

#include <cstddef>

#include "platform/machine.h"

constexpr int kLeastColumns = 80, kLeastRows = 24;

struct DisplaySize {
    explicit DisplaySize(int rows) : machineRows(rows > kVideoRows ? kVideoRows : rows) {}
    // The display is now rows x columns. True when the machine was told of
    // a new height: a wait for a key ends, so that the page is laid out
    // again before the next key.
    bool take(int rows, int columns);

    int machineRows;       // the rows the machine was last told the display has
    bool tooSmall = false; // below 80 x 24: the notice stands instead
};

constexpr size_t kNoticeSize = 96;

// The notice for a display (a word: "terminal", "window") of columns x rows,
// cut to its width, in `line` (kNoticeSize bytes); answers its length.
size_t displayNotice(const char* display, int columns, int rows, char* line);

