// A frame's work grows with its rows: the renderer, built once more with
// its loops' steps counted, draws the same kinds of frame on screens of 25
// to 204 rows, and the steps a row costs stay about the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/renderer.h"

extern uint64_t renderWork; // the steps the counted renderer took

namespace {

// A page of `rows` rows as the viewer lays one out: the title bar, text
// rows from document line `top` on (headings, indented lines, blank
// ones), the key bar with the line number.
std::vector<uint8_t> page(int rows, int top) {
    std::vector<uint8_t> cells(size_t(rows) * 160);
    auto text = [&](int r, const std::string& s, uint8_t attr) {
        for (int c = 0; c < 80; c++) {
            cells[size_t(r * 80 + c) * 2] = c < int(s.size()) ? uint8_t(s[size_t(c)]) : ' ';
            cells[size_t(r * 80 + c) * 2 + 1] = attr;
        }
    };
    text(0, "  The title of the document", 0x9B);
    for (int r = 1; r < rows - 1; r++) {
        const int n = top + r - 1;
        const std::string line = n % 4 == 0   ? ""
                                 : n % 4 == 1 ? "        Telephone (800) 555-01" + std::to_string(n % 100)
                                 : n % 4 == 2 ? "A line of text of a fair length, the number " + std::to_string(n)
                                              : "Heading " + std::to_string(n);
        text(r, line, 0x1A);
    }
    text(rows - 1, " F1: help  Esc: quit   More..  " + std::to_string(top + rows - 3), 0x9B);
    return cells;
}

// The steps of drawing `to` over `from` (each a page's top line) on a
// terminal of `rows` rows and 80 columns, after `from` was drawn whole.
uint64_t workOfStep(int rows, int from, int to) {
    Renderer renderer;
    renderer.resize(rows, 80);
    auto draw = [&](int top) {
        const std::vector<uint8_t> cells = page(rows, top);
        Frame frame;
        frame.cells = cells.data();
        frame.rows = rows;
        renderer.render(frame);
    };
    draw(from);
    const uint64_t before = renderWork;
    draw(to);
    return renderWork - before;
}

TEST(RendererWork, AFramesStepsGrowWithItsRowsAlone) {
    struct Step {
        const char* name;
        int from, to;
    };
    // A page turned by a few lines (the moved rows are found and
    // scrolled), a line, a whole page (nothing moved), and by none.
    const Step steps[] = {{"three lines on", 0, 3}, {"a line back", 5, 4}, {"a page on", 0, 300}, {"the same page", 7, 7}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const double perRowAt25 = double(workOfStep(25, step.from, step.to)) / 25;
        for (int rows : {50, 100, 204}) {
            const double perRow = double(workOfStep(rows, step.from, step.to)) / rows;
            EXPECT_LE(perRow, perRowAt25 * 1.25) << rows << " rows";
        }
    }
}

} // namespace
