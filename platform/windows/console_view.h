// What the console's window shows of the PC: the window's size taken as
// every front end takes its display's, and each frame as the window's
// cells, with the rows that changed for the host to write. Kept free of
// windows.h so that the tests of any host can check it without a console.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/common/display_size.h"
#include "platform/windows/console_screen.h"

// Rows of the window to write, first to last; none when last < first.
struct ConsoleRows {
    int first, last;
};

class ConsoleView {
public:
    // A window of width x height cells; `ownAttr` the console's own
    // colours, for what lies outside the PC's screen.
    ConsoleView(int width, int height, bool mono, uint16_t ownAttr);

    // The window is now width x height. True when that is another size:
    // the host fits its buffer to it, and the next frame is written whole.
    bool fit(int width, int height);
    // Whether the machine was told of a new height since the last call.
    bool takeResized();
    // The window's cells for `screen`: the PC's rows from the top, as many
    // as fit, and below and right of them blanks in the console's own
    // colours; below 80 x 24 the notice on the first row instead. Answers
    // the rows that differ from the last frame's.
    ConsoleRows frame(const PcScreen& screen);
    void repaint() { shown_.clear(); } // the next frame is written whole
    bool cursorShown(const PcScreen& screen) const { return screen.cursorShown && !size_.tooSmall; }

    const ConsoleCell* cells() const { return shown_.data(); } // the last frame's
    int width() const { return width_; }
    int height() const { return height_; }

private:
    DisplaySize size_;
    int width_, height_;
    bool mono_;
    uint16_t ownAttr_;
    bool resized_ = false;
    std::vector<ConsoleCell> shown_, frame_;
};
