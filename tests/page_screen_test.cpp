// The first screen a page carries, as ravelin's first-screen program draws
// it: each row's backgrounds written as the page writes a row it draws.
#include <gtest/gtest.h>

#include <string>

#include "ravelin/page_screen.h"
#include "tests/ravelin_test_support.h"

namespace {

// The style of the carried row that shows `text`; "" when none does.
std::string styleOfRowWith(const std::string& rows, const std::string& text) {
    const size_t at = rows.find(text);
    if (at == std::string::npos) return "";
    const std::string start = "<div class=\"row\" style=\"";
    const size_t row = rows.rfind(start, at);
    if (row == std::string::npos) return "";
    const size_t from = row + start.size();
    return rows.substr(from, rows.find('"', from) - from);
}

// A row of one background, of two (the style's under a bold word, the
// text's after it), and of three: each run of columns once, none
// overlapping the next, as the page's own rowBackground writes them.
TEST(PageScreen, ARowsBackgroundsAreItsRunsOfColumns) {
    const std::string program = readFile(FIRST_SCREEN_FILE);
    ASSERT_FALSE(program.empty());
    const uint8_t colours[3] = {0x9B, 0x17, 0x4E};
    const std::string rows =
        firstScreenRows(program, "f\tTitle\r\x06" "bold\x05 plain\rone \x06two\x05 three\rplain\r ", colours);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(styleOfRowWith(rows, ">plain "), "background: var(--b1)");
    EXPECT_EQ(styleOfRowWith(rows, ">bold<"), "background: linear-gradient(90deg, var(--b4) 0ch 4ch, var(--b1) 4ch 80ch)");
    EXPECT_EQ(styleOfRowWith(rows, ">two<"),
              "background: linear-gradient(90deg, var(--b1) 0ch 4ch, var(--b4) 4ch 7ch, var(--b1) 7ch 80ch)");
}

} // namespace
