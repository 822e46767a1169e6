/*
 * Builds each frame in frame_, compares it with shown_, the cells of the frame before, and swaps
 * the two. An emptied shown_ stands for unknown window contents, so the next frame counts as
 * changed from first row to last.
 */
#include "platform/windows/console_view.h"

ConsoleView::ConsoleView(int width, int height, bool mono, uint16_t ownAttr)
    : size_(height), width_(width), height_(height), mono_(mono), ownAttr_(ownAttr) {}

bool ConsoleView::fit(int width, int height) {
    if (width == width_ && height == height_) return false;
    width_ = width;
    height_ = height;
    // The flag is only set here, not cleared, so a change stays pending until takeResized reads
    // it.
    if (size_.take(height, width)) resized_ = true;
    // Comparing cell counts in frame() would miss some changes: 80 x 25 and 100 x 20 both hold
    // 2000.
    shown_.clear();
    return true;
}

bool ConsoleView::takeResized() {
    bool was = resized_;
    resized_ = false;
    return was;
}

ConsoleRows ConsoleView::frame(const PcScreen& screen) {
    size_t cells = size_t(width_) * size_t(height_);
    frame_.assign(cells, ConsoleCell{' ', ownAttr_});
    if (size_.tooSmall) {
        char line[kNoticeSize];
        size_t n = displayNotice("window", width_, height_, line);
        for (size_t i = 0; i < n && i < cells; i++) frame_[i].glyph = uint8_t(line[i]);
    } else {
        int rows = height_ < screen.rows ? height_ : screen.rows;
        consoleCells(screen.cells, rows, width_, screen.blink, mono_, ownAttr_, frame_.data());
    }
    // Starts as an empty range. Differences in rows 3 and 7 give 3 to 7, with the unchanged rows
    // between.
    ConsoleRows changed{height_, -1};
    if (shown_.size() != cells) {
        changed = {0, height_ - 1};
    } else {
        for (int row = 0; row < height_; row++) {
            const ConsoleCell* a = &frame_[size_t(row) * size_t(width_)];
            const ConsoleCell* b = &shown_[size_t(row) * size_t(width_)];
            for (int c = 0; c < width_; c++) {
                if (a[c].glyph != b[c].glyph || a[c].attr != b[c].attr) {
                    if (changed.first == height_) changed.first = row;
                    changed.last = row;
                    break;
                }
            }
        }
    }
    shown_.swap(frame_); // what is shown now; the old cells are the next frame's room
    return changed;
}
