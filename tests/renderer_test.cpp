// The renderer: the bytes it sends, replayed on a small terminal model,
// redraw exactly the PC screen; unchanged cells cost nothing and a
// scrolled row costs about one row.
#include <gtest/gtest.h>

#include <iterator>

#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "platform/common/glyphs.h"
#include "platform/terminal/renderer.h"
#include "tests/term_model.h"

namespace {

uint32_t codePointOf(const char* utf8) {
    TermModel m(1, 1);
    m.feed(utf8);
    return m.at(0, 0).cp;
}

int ansi(int pc) { return (pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2 | (pc & 8); }

struct Screen {
    int rows;
    std::vector<uint8_t> mem;
    explicit Screen(int r) : rows(r), mem(size_t(r) * 160) {
        for (size_t i = 0; i < mem.size(); i += 2) {
            mem[i] = ' ';
            mem[i + 1] = 0x1A;
        }
    }
    void set(int r, int c, uint8_t ch, uint8_t attr) {
        mem[size_t(r * 80 + c) * 2] = ch;
        mem[size_t(r * 80 + c) * 2 + 1] = attr;
    }
    void text(int r, const std::string& s, uint8_t attr) {
        for (int c = 0; c < 80; c++) set(r, c, c < int(s.size()) ? uint8_t(s[size_t(c)]) : ' ', attr);
    }
    Frame frame(bool blink = false) const {
        Frame f;
        f.cells = mem.data();
        f.rows = rows;
        f.blink = blink;
        return f;
    }
    // What the BIOS scroll of the text rows (2..24 from 1) by one does,
    // with the hint it leaves; the row it brings in is left to the caller.
    ScrollHint scrollTextRows(bool down) {
        std::vector<uint8_t> old = mem;
        for (int r = 1; r < 24; r++) {
            int from = down ? r - 1 : r + 1;
            if (from >= 1 && from <= 23) std::memcpy(&mem[size_t(r) * 160], &old[size_t(from) * 160], 160);
        }
        return ScrollHint{1, 0, 23, 79, down, 1, 0x1A};
    }
};

// What the BIOS scroll of rows top..bottom by one does to video memory,
// with the hint it leaves; the row it brings in is left as it was.
ScrollHint scrollRows(Screen& s, int top, int bottom, bool down) {
    std::vector<uint8_t> old = s.mem;
    for (int r = top; r <= bottom; r++) {
        int from = down ? r - 1 : r + 1;
        if (from >= top && from <= bottom) std::memcpy(&s.mem[size_t(r) * 160], &old[size_t(from) * 160], 160);
    }
    return ScrollHint{uint8_t(top), 0, uint8_t(bottom), 79, down, 1, 0x1A};
}

// Document line n as a page shows it: headings, indented lines, long lines
// and blank ones, as the documents have them.
std::string lineText(int n) {
    switch (n % 4) {
    case 0: return "";
    case 1: return "        Telephone (800) 555-01" + std::to_string(n % 100);
    case 2: return "A line of text of a fair length, the number " + std::to_string(n) + " of the page";
    default: return "Heading " + std::to_string(n);
    }
}

// A page as the viewer lays it out: the title bar, the text rows from
// document line `top` on, the key bar with the line number.
void page(Screen& s, int top) {
    s.text(0, "  The title of the document", 0x9B);
    for (int r = 1; r < s.rows - 1; r++) s.text(r, lineText(top + r - 1), 0x1A);
    s.text(s.rows - 1, " F1: help  Esc: quit   More..  " + std::to_string(top + s.rows - 3), 0x9B);
}

Frame withHint(Frame f, const ScrollHint& hint) {
    f.hints = &hint;
    f.hintCount = 1;
    return f;
}

// The model shows the PC screen: each cell's glyph and colours (blanks:
// background only), in the 16-colour rendering with bit 7 as bright background.
void expectShows(TermModel& m, const Screen& s, int rows = -1, int cols = 80) {
    if (rows < 0) rows = s.rows;
    int bad = 0;
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            uint8_t ch = s.mem[size_t(r * 80 + c) * 2], attr = s.mem[size_t(r * 80 + c) * 2 + 1];
            const TermModel::Cell& got = m.at(r, c);
            uint32_t cp = codePointOf(glyphUtf8(ch));
            bool blank = cp == ' ';
            bool ok = got.cp == cp && got.bg == ansi(attr >> 4) && (blank || got.fg == ansi(attr & 15));
            if (!ok && bad++ < 5)
                ADD_FAILURE() << "row " << r << " column " << c << ": shows U+" << std::hex << got.cp << " fg "
                              << got.fg << " bg " << got.bg << ", screen has " << int(ch) << "/" << int(attr);
        }
    }
    EXPECT_EQ(m.outside, 0);
}

// Columns right of the screen and rows below it show the terminal's own
// blank: default colours, no rendition.
void expectMargin(TermModel& m, int screenRows, const std::string& what) {
    int bad = 0;
    for (int r = 0; r < m.rows; r++)
        for (int c = r < screenRows ? 80 : 0; c < m.cols; c++) {
            const TermModel::Cell& got = m.at(r, c);
            bool ok = got.cp == ' ' && got.bg == -1 && !got.reverse && !got.underline;
            if (!ok && bad++ < 3)
                ADD_FAILURE() << what << ": margin row " << r << " column " << c << " shows U+" << std::hex << got.cp
                              << std::dec << " bg " << got.bg;
        }
}

// Two SGR sequences one right after the other, which one would do.
bool adjacentSgr(const std::string& bytes) {
    size_t sgrEnd = std::string::npos;
    for (size_t i = 0; i + 1 < bytes.size(); i++) {
        if (bytes[i] != 0x1b || bytes[i + 1] != '[') continue;
        size_t j = i + 2;
        while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x3F) j++;
        if (j >= bytes.size()) break;
        if (bytes[j] == 'm') {
            if (sgrEnd == i) return true;
            sgrEnd = j + 1;
        }
        i = j;
    }
    return false;
}

uint32_t nextRandom(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
}

// Random frames, with and without REP, on a terminal as wide as the screen
// and on wider and taller ones, and on one that scrolls rows in in its
// default background (kitty); some frames scroll the text rows as the
// viewer does, with the key bar's colours current, some by a hint and some
// found moved.
TEST(Renderer, EachFrameRedrawsTheScreenExactly) {
    struct Size {
        int rows, cols;
    };
    for (auto [repeat, kitty] : {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}}) {
        for (Size size : {Size{25, 80}, Size{40, 100}, Size{50, 132}}) {
            SCOPED_TRACE(testing::Message() << (repeat ? "REP " : "") << (kitty ? "kitty " : "") << size.cols << "x"
                                            << size.rows);
            uint32_t seed = 7;
            const uint8_t attrs[] = {0x1A, 0x1E, 0x9B, 0x70, 0xF0, 0x0F, 0x4E};
            const uint8_t chars[] = {' ', 'a', 'b', 0xB2, 0x01, 0x18, 0xC4, 0x00, 0xFF, 0xE1};
            RenderOptions options;
            options.repeat = repeat;
            options.scrollErase = !kitty;
            Renderer renderer(options);
            renderer.resize(size.rows, size.cols);
            TermModel model(size.rows, size.cols);
            model.scrollFillsDefault = kitty;
            Screen screen(25);
            for (int round = 0; round < 40; round++) {
                std::string bytes;
                if (round % 9 == 8) { // a page turned by three lines, no hint
                    page(screen, round);
                    bytes = renderer.render(screen.frame());
                    page(screen, round + 3);
                    model.feed(bytes);
                    bytes = renderer.render(screen.frame());
                } else if (round % 3 == 2) {
                    ScrollHint hint = screen.scrollTextRows(round % 2);
                    screen.text(round % 2 ? 1 : 23, "Scrolled in " + std::to_string(round), 0x1A);
                    screen.text(24, "Key bar", 0x9B); // drawn after the scroll: its colour is the current one
                    bytes = renderer.render(withHint(screen.frame(), hint));
                } else {
                    int changes = round == 0 ? 2000 : int(nextRandom(seed) % 300);
                    for (int k = 0; k < changes; k++) {
                        int r = int(nextRandom(seed) % 25), c = int(nextRandom(seed) % 80);
                        // runs of cells, as drawing makes them
                        int run = 1 + int(nextRandom(seed) % 12);
                        uint8_t attr = attrs[nextRandom(seed) % sizeof attrs];
                        uint8_t ch = chars[nextRandom(seed) % sizeof chars];
                        bool same = nextRandom(seed) % 2; // a run of one glyph, or of many
                        for (int x = c; x < c + run && x < 80; x++)
                            screen.set(r, x, same ? ch : chars[nextRandom(seed) % sizeof chars], attr);
                    }
                    bytes = renderer.render(screen.frame());
                }
                model.feed(bytes);
                expectShows(model, screen);
                expectMargin(model, 25, "round " + std::to_string(round));
                EXPECT_FALSE(adjacentSgr(bytes)) << testing::PrintToString(bytes);
                if (!repeat) {
                    EXPECT_FALSE(std::regex_search(bytes, std::regex("\x1b\\[[0-9]*b"))) << "REP";
                }
                if (HasFailure()) return;
            }
        }
    }
}

// The first clear, and every scroll, on a terminal wider than the screen:
// the margin keeps the terminal's default background whatever colour the
// screen's last cell left current.
TEST(Renderer, ScrollsOnAWiderTerminalLeaveTheMarginAlone) {
    for (bool mono : {false, true}) {
        RenderOptions options;
        if (mono) options.depth = ColourDepth::Mono;
        Renderer renderer(options);
        renderer.resize(30, 90);
        TermModel model(30, 90);
        Screen screen(25);
        screen.text(0, "Title", 0x70);
        for (int r = 1; r < 24; r++) screen.text(r, "Line " + std::to_string(r), 0x1A);
        screen.text(24, "Key bar", 0x70);
        model.feed(renderer.render(screen.frame()));
        for (bool down : {false, false, true}) {
            ScrollHint hint = screen.scrollTextRows(down);
            screen.text(down ? 1 : 23, "New", 0x1A);
            model.feed(renderer.render(withHint(screen.frame(), hint)));
            expectMargin(model, 25, mono ? "mono" : "colour");
        }
        if (!mono) expectShows(model, screen);
    }
}

// A run of one glyph costs a few bytes with REP: a box's edge of 60.
TEST(Renderer, RepeatSendsARunOfOneGlyphOnce) {
    RenderOptions options;
    options.repeat = true;
    Renderer renderer(options);
    renderer.resize(25, 80);
    Screen screen(25);
    TermModel model(25, 80);
    model.feed(renderer.render(screen.frame()));
    for (int c = 10; c < 70; c++) screen.set(5, c, 0xCD, 0x1A); // ═
    std::string bytes = renderer.render(screen.frame());
    model.feed(bytes);
    expectShows(model, screen);
    EXPECT_LE(bytes.size(), 20u) << testing::PrintToString(bytes); // 180 glyph by glyph
    EXPECT_NE(bytes.find("\xe2\x95\x90\x1b[59b"), std::string::npos) << testing::PrintToString(bytes);
}

TEST(Renderer, UnchangedScreenSendsNothingAndOneCellLittle) {
    Renderer renderer;
    renderer.resize(25, 80);
    Screen screen(25);
    for (int r = 0; r < 25; r++) screen.text(r, "Line " + std::to_string(r), 0x1A);
    TermModel model(25, 80);
    std::string first = renderer.render(screen.frame());
    model.feed(first);
    EXPECT_LT(first.size(), 25u * 40); // the blue blanks come from the clear, not from spaces
    EXPECT_EQ(renderer.render(screen.frame()), "");
    screen.set(10, 40, 'x', 0x1E);
    std::string one = renderer.render(screen.frame());
    model.feed(one);
    expectShows(model, screen);
    EXPECT_LT(one.size(), 40u) << testing::PrintToString(one);
}

TEST(Renderer, OneRowScrollCostsAboutOneRow) {
    for (bool down : {false, true}) {
        Renderer renderer;
        renderer.resize(25, 80);
        Screen screen(25);
        screen.text(0, "Title", 0x9B);
        for (int r = 1; r < 24; r++) screen.text(r, "Line " + std::to_string(r) + " of the text, the quick brown fox", 0x1A);
        screen.text(24, "Status", 0x1F);
        TermModel model(25, 80);
        model.feed(renderer.render(screen.frame()));
        // The BIOS scroll of rows 2..24 (from 1) by one, then the new line drawn.
        ScrollHint hint = screen.scrollTextRows(down);
        screen.text(down ? 1 : 23, "A new line that scrolled in", 0x1A);
        std::string bytes = renderer.render(withHint(screen.frame(), hint));
        model.feed(bytes);
        expectShows(model, screen);
        EXPECT_LT(bytes.size(), 80u) << (down ? "down " : "up ") << testing::PrintToString(bytes);
    }
}

// A row the BIOS scroll brings in is blank in the scroll's fill attribute
// and may stay so: its cells must show that background, on a terminal as
// wide as the screen and on a wider one, whatever colour was current.
TEST(Renderer, AScrolledInRowTakesTheFillBackground) {
    for (int columns : {80, 100}) {
        for (bool down : {false, true}) {
            Renderer renderer;
            renderer.resize(25, columns);
            TermModel model(25, columns);
            Screen screen(25);
            for (int r = 1; r < 24; r++) screen.text(r, "Line " + std::to_string(r), 0x1A);
            screen.text(24, "Key bar", 0x70); // the last colour sent before the scroll
            model.feed(renderer.render(screen.frame()));
            ScrollHint hint = screen.scrollTextRows(down);
            hint.fillAttr = 0x4E;
            screen.text(down ? 1 : 23, "", 0x4E); // red blanks, nothing drawn over them
            model.feed(renderer.render(withHint(screen.frame(), hint)));
            SCOPED_TRACE(std::to_string(columns) + (down ? " down" : " up"));
            expectShows(model, screen);
            expectMargin(model, 25, "after the scroll");
        }
    }
}

// Rows moved with no hint are scrolled only when that costs fewer bytes
// than sending them: a short row moved is sent again, a page of full rows
// moved is scrolled.
TEST(Renderer, MovedRowsAreScrolledOnlyWhenThatSaves) {
    struct Case {
        const char* what;
        std::string row;
        bool scrolled;
    };
    const std::vector<Case> cases = {{"two letters", "ab", false},
                                     {"full rows", std::string(70, 'x'), true}};
    for (const Case& c : cases) {
        Renderer renderer;
        renderer.resize(25, 80);
        TermModel model(25, 80);
        Screen screen(25);
        int rows = c.scrolled ? 22 : 1; // rows 2..: the moved text
        for (int r = 2; r < 2 + rows; r++) screen.text(r, c.row + std::to_string(r), 0x1A);
        model.feed(renderer.render(screen.frame()));
        std::vector<uint8_t> before = screen.mem;
        for (int r = 1; r < 24; r++) std::memcpy(&screen.mem[size_t(r) * 160], &before[size_t(r + 1) * 160], 160);
        screen.text(23, "", 0x1A);
        std::string bytes = renderer.render(screen.frame());
        model.feed(bytes);
        expectShows(model, screen);
        bool scrolled = std::regex_search(bytes, std::regex("\x1b\\[[0-9]*S"));
        EXPECT_EQ(scrolled, c.scrolled) << c.what << ": " << testing::PrintToString(bytes);
    }
}

// Scrolls one after another keep the region set and send it once; rows
// drawn after them, the ones across the region's bottom included, land
// where they belong.
TEST(Renderer, ScrollsInARowKeepTheRegion) {
    Renderer renderer;
    renderer.resize(25, 80);
    Screen screen(25);
    screen.text(0, "Title", 0x9B);
    for (int r = 1; r < 24; r++) screen.text(r, "Line " + std::to_string(r), 0x1A);
    screen.text(24, "Status", 0x1F);
    TermModel model(25, 80);
    model.feed(renderer.render(screen.frame()));
    size_t regionsSent = 0;
    const bool steps[] = {false, false, true, false, true, true, false};
    for (size_t i = 0; i < std::size(steps); i++) {
        bool down = steps[i];
        ScrollHint hint = screen.scrollTextRows(down);
        screen.text(down ? 1 : 23, "Scrolled in " + std::to_string(i), 0x1A);
        screen.text(24, "Status " + std::to_string(i), 0x1F); // the row below the region changes too
        std::string bytes = renderer.render(withHint(screen.frame(), hint));
        model.feed(bytes);
        expectShows(model, screen);
        regionsSent += bytes.find("\x1b[2;24r") != std::string::npos;
    }
    EXPECT_EQ(regionsSent, 1u);
    // A page drawn afresh over the region's rows, row after row.
    for (int r = 1; r < 25; r++) screen.text(r, "Page row " + std::to_string(r), 0x1E);
    model.feed(renderer.render(screen.frame()));
    expectShows(model, screen);
}

// A move up from the region's top row to the title is never a reverse
// index there, which would scroll the region down.
TEST(Renderer, AMoveUpAcrossTheRegionTopDoesNotScroll) {
    Renderer renderer;
    renderer.resize(25, 80);
    TermModel model(25, 80);
    Screen screen(25);
    page(screen, 1);
    model.feed(renderer.render(screen.frame()));
    ScrollHint hint = scrollRows(screen, 1, 23, false); // the region is set: rows 2..24
    model.feed(renderer.render(withHint(screen.frame(), hint)));
    screen.set(1, 1, 'z', 0x1A); // the cursor ends on the region's top row
    model.feed(renderer.render(screen.frame()));
    hint = scrollRows(screen, 1, 23, false);
    screen.set(0, 1, 'T', 0x4E); // the title, in colours not current
    model.feed(renderer.render(withHint(screen.frame(), hint)));
    expectShows(model, screen);
}

// A long run of blanks inside a row is erased in place, not sent blank by blank.
TEST(Renderer, LongBlankRunsAreErased) {
    Renderer renderer;
    renderer.resize(25, 80);
    Screen screen(25);
    for (int r = 0; r < 25; r++) screen.text(r, std::string(80, 'x'), 0x1E);
    TermModel model(25, 80);
    model.feed(renderer.render(screen.frame()));
    screen.text(5, "left" + std::string(60, ' ') + "right", 0x1A); // the rest of the row stays 'x'
    std::string bytes = renderer.render(screen.frame());
    model.feed(bytes);
    expectShows(model, screen);
    EXPECT_LT(bytes.size(), 40u) << testing::PrintToString(bytes);
}

TEST(Renderer, SmallerTerminalShowsWhatFits) {
    Renderer renderer;
    renderer.resize(20, 60);
    Screen screen(25);
    for (int r = 0; r < 25; r++) screen.text(r, std::string(80, char('A' + r)), 0x1E);
    TermModel model(20, 60);
    model.feed(renderer.render(screen.frame()));
    expectShows(model, screen, 20, 60);
}

TEST(Renderer, BlinkBitAndTrueColour) {
    Screen screen(25);
    screen.set(3, 3, 'b', 0x9E); // bit 7 set
    {
        Renderer renderer;
        renderer.resize(25, 80);
        TermModel model(25, 80);
        model.feed(renderer.render(screen.frame(true)));
        EXPECT_TRUE(model.at(3, 3).blink);
        EXPECT_EQ(model.at(3, 3).bg, ansi(1)); // blue, not bright blue
    }
    {
        Renderer renderer(RenderOptions{ColourDepth::TrueColour, true, true});
        renderer.resize(25, 80);
        TermModel model(25, 80);
        model.feed(renderer.render(screen.frame(false)));
        EXPECT_FALSE(model.at(3, 3).blink);
        EXPECT_EQ(model.at(3, 3).fg, 1000 + 0xFFFF55); // VGA yellow
        EXPECT_EQ(model.at(3, 3).bg, 1000 + 0x5555FF); // VGA light blue
        EXPECT_EQ(model.at(0, 0).bg, 1000 + 0x0000AA);
    }
}

TEST(Renderer, MonochromeLooks) {
    struct Case {
        uint8_t attr;
        bool shown, bold, underline, reverse, blink;
    };
    const Case cases[] = {
        {0x07, true, false, false, false, false}, {0x0F, true, true, false, false, false},
        {0x01, true, false, true, false, false},  {0x09, true, true, true, false, false},
        {0x70, true, false, false, true, false},  {0x00, false, false, false, false, false},
        {0x87, true, false, false, false, true},  {0xF0, true, false, false, true, true},
    };
    Screen screen(25);
    for (int i = 0; i < int(sizeof cases / sizeof cases[0]); i++) screen.set(2, i * 2, 'M', cases[i].attr);
    Renderer renderer(RenderOptions{ColourDepth::Mono, true, true});
    renderer.resize(25, 80);
    TermModel model(25, 80);
    model.feed(renderer.render(screen.frame(true)));
    for (int i = 0; i < int(sizeof cases / sizeof cases[0]); i++) {
        const Case& c = cases[i];
        const TermModel::Cell& got = model.at(2, i * 2);
        EXPECT_EQ(got.cp == 'M', c.shown) << std::hex << int(c.attr);
        EXPECT_EQ(got.bold, c.bold) << std::hex << int(c.attr);
        EXPECT_EQ(got.underline, c.underline) << std::hex << int(c.attr);
        EXPECT_EQ(got.reverse, c.reverse) << std::hex << int(c.attr);
        EXPECT_EQ(got.blink, c.blink) << std::hex << int(c.attr);
        EXPECT_EQ(got.fg, -1); // no colours at all
    }
}

// A monochrome blank shows its own rendition (reverse, underline) and no
// bold or blink left over from the cell drawn before it.
TEST(Renderer, MonochromeBlanksCarryNoBoldOrBlink) {
    Screen screen(25);
    screen.set(24, 0, 'K', 0x0F);  // bold
    screen.set(24, 1, ' ', 0x70);  // a reverse blank
    screen.set(24, 2, 'B', 0x8F);  // bold, blinking
    screen.set(24, 3, ' ', 0x87);  // a blank: its blink shows nothing
    screen.set(24, 4, 'Z', 0x8F);
    screen.set(24, 5, ' ', 0x0F);  // an intense blank looks like a plain one
    screen.set(24, 6, 'U', 0x89);
    screen.set(24, 7, ' ', 0x01);  // an underlined blank
    Renderer renderer(RenderOptions{ColourDepth::Mono, true, true});
    renderer.resize(25, 80);
    TermModel model(25, 80);
    model.feed(renderer.render(screen.frame(true)));
    for (int c : {1, 3, 5, 7}) {
        const TermModel::Cell& got = model.at(24, c);
        EXPECT_FALSE(got.bold) << c;
        EXPECT_FALSE(got.blink) << c;
        EXPECT_EQ(got.reverse, c == 1) << c;
        EXPECT_EQ(got.underline, c == 7) << c;
    }
}

TEST(Renderer, CursorShownAsSetAndHiddenWhileDrawing) {
    Renderer renderer;
    renderer.resize(25, 80);
    Screen screen(25);
    Frame f = screen.frame();
    f.cursorVisible = true;
    f.cursorRow = 24;
    f.cursorColumn = 7;
    std::string bytes = renderer.render(f);
    EXPECT_NE(bytes.find("\x1b[3 q\x1b[25;8H\x1b[?25h"), std::string::npos) << testing::PrintToString(bytes);
    renderer.resize(25, 80); // as after a suspend, whose restore gave the terminal's shape back
    EXPECT_NE(renderer.render(f).find("\x1b[3 q"), std::string::npos);
    screen.set(0, 0, 'z', 0x1A);
    f.cursorVisible = false;
    renderer.setSynchronized(true);
    bytes = renderer.render(f);
    EXPECT_EQ(bytes.find("\x1b[?25h"), std::string::npos);
    EXPECT_EQ(bytes.substr(0, 14), "\x1b[?2026h\x1b[?25l");
    EXPECT_EQ(bytes.substr(bytes.size() - 8), "\x1b[?2026l");
}

// What frames may cost: each scenario draws a first screen, then a second,
// and the second's bytes, replayed on the terminal model, must show it and
// stay within the scenario's budget (what the renderer's economy gives,
// counted in the comment where it is not plain).
TEST(Renderer, EachFrameKeepsItsByteBudget) {
    struct Scenario {
        const char* what;
        int termRows, termColumns;
        bool repeat, mono, eraseKeepsReverse;
        std::function<void(Screen&)> first;
        std::function<ScrollHint(Screen&)> second; // a hint with lines 0: none
        size_t budget;
        int times = 1; // frames of `second`, the last one measured
    };
    const ScrollHint none{};
    auto down = [&](int rows) {
        return [rows, line = rows - 2](Screen& s) mutable { // Down: the BIOS scroll, the new line, its number
            ScrollHint h = scrollRows(s, 1, rows - 2, false);
            line++;
            s.text(rows - 2, "A line of text of a fair length, the number " + std::to_string(line), 0x1A);
            s.text(rows - 1, " F1: help  Esc: quit   More..  " + std::to_string(line), 0x9B);
            return h;
        };
    };
    auto stepWithoutHint = [&](int rows) {
        return [down = down(rows), none](Screen& s) mutable {
            down(s);
            return none;
        };
    };
    auto pageOf = [](Screen& s) { page(s, 1); };
    auto shortLines = [](int top) {
        return [top](Screen& s) {
            for (int r = 1; r < s.rows - 1; r++) s.text(r, "Item " + std::to_string(top + r), 0x1A);
        };
    };
    auto fullRows = [](Screen& s) {
        for (int r = 0; r < s.rows; r++) s.text(r, std::string(80, 'x'), 0x1E);
    };
    const std::vector<Scenario> scenarios = {
        // The number's digit first, in the key bar's colours left current
        // (6), the region (8) and its scroll (3), the move (5), the colours
        // (8), the 45 letters and an erase to the line end (3); on a wider
        // terminal the colours reset before the scroll (3) and ESC[34X (5).
        {"Down at 80x25", 25, 80, true, false, false, pageOf, down(25), 78},
        {"Down at 132x50", 50, 132, true, false, false, pageOf, down(50), 83},
        // The third Down: the number first, in the key bar's colours the
        // second left; the region kept; then up from the key bar to the
        // bottom text row by CR and reverse index (3), not ESC[49H (5).
        {"a third Down at 132x50", 50, 132, true, false, false, pageOf, down(50), 74, 3},
        // The second row's change begun from the row above: CR LF ESC[8C
        // (6), not ESC[12;9H (7).
        {"changes a few cells in, one row under another", 25, 80, false, false, false, fullRows,
         [&](Screen& s) {
             for (int r = 10; r < 12; r++)
                 for (int c = 8; c < 20; c++) s.set(r, c, 'y', 0x1E);
             return none;
         },
         37},
        // A change one cell in: ESC[13H and that cell again (6), not ESC[13;2H (7).
        {"a change one cell into a row", 25, 80, false, false, false, fullRows,
         [&](Screen& s) {
             for (int c = 1; c < 11; c++) s.set(12, c, 'y', 0x1E);
             return none;
         },
         16},
        // The rows found moved and scrolled, not sent again: as Down.
        {"a page step of one line, no hint", 25, 80, true, false, false, pageOf, stepWithoutHint(25), 78},
        // Short lines: the scroll saves less, but more than it costs:
        // ESC[2;24r CSI S ESC[24H and the new line.
        {"a page step of short lines, no hint", 25, 80, true, false, false, shortLines(1),
         [&](Screen& s) { shortLines(2)(s); return none; }, 22},
        // ESC[6H, ESC[K; on a wider terminal ESC[80X.
        {"a blank row in colour", 25, 80, false, false, false, fullRows,
         [&](Screen& s) { s.text(5, "", 0x1A); return none; }, 7},
        {"a blank row in colour, wider terminal", 50, 132, false, false, false, fullRows,
         [&](Screen& s) { s.text(5, "", 0x1A); return none; }, 9},
        // ESC[6H ESC[K ESC[25G, the colour and the text: the row erased whole
        // costs less than blanks sent before the text and an erase after.
        {"an indented line over a full one", 25, 80, true, false, false, fullRows,
         [&](Screen& s) { s.text(5, std::string(24, ' ') + "Indented", 0x1A); return none; }, 25},
        // The move (7), the colours (8), one glyph (3), ESC[59b (5); 60 glyphs.
        {"a run of 60 of one glyph, REP", 25, 80, true, false, false, pageOf,
         [&](Screen& s) { for (int c = 10; c < 70; c++) s.set(5, c, 0xCD, 0x1A); return none; }, 23},
        {"a run of 60 of one glyph, no REP", 25, 80, false, false, false, pageOf,
         [&](Screen& s) { for (int c = 10; c < 70; c++) s.set(5, c, 0xCD, 0x1A); return none; }, 195},
        {"a run of 60 blanks inside a row, REP", 25, 80, true, false, false, fullRows,
         [&](Screen& s) { for (int c = 10; c < 70; c++) s.set(5, c, ' ', 0x1A); return none; }, 12},
        // ESC[6;75H ESC[6X: shorter than six blanks, and no move after.
        {"a short blank run at a line's end, wider terminal", 50, 132, false, false, false, fullRows,
         [&](Screen& s) { for (int c = 74; c < 80; c++) s.set(5, c, ' ', 0x1E); return none; }, 11},
        // The key bar left reverse video on: the row the scroll brings in is
        // not known to be blank (on a terminal that fills with the rendition
        // it is not), and is sent whole: ESC[2;24r CSI S ESC[24H ESC[27m New ESC[K.
        {"a scroll while reverse video is on", 25, 80, false, true, true, [](Screen& s) {
             for (int r = 0; r < 25; r++) s.text(r, "Row " + std::to_string(r), r == 24 ? 0x70 : 0x07);
         },
         [](Screen& s) {
             ScrollHint h = scrollRows(s, 1, 23, false);
             s.text(23, "New", 0x07);
             return h;
         },
         26},
    };
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.what);
        RenderOptions options;
        options.repeat = sc.repeat;
        if (sc.mono) options.depth = ColourDepth::Mono;
        Renderer renderer(options);
        renderer.resize(sc.termRows, sc.termColumns);
        TermModel model(sc.termRows, sc.termColumns);
        model.eraseKeepsReverse = sc.eraseKeepsReverse;
        Screen screen(sc.termRows);
        sc.first(screen);
        model.feed(renderer.render(screen.frame()));
        std::string bytes;
        for (int i = 0; i < sc.times; i++) {
            ScrollHint hint = sc.second(screen);
            bytes = renderer.render(hint.lines ? withHint(screen.frame(), hint) : screen.frame());
            model.feed(bytes);
        }
        if (sc.mono) {
            for (int r = 0; r < sc.termRows; r++)
                for (int c = 0; c < 80; c++) {
                    uint8_t ch = screen.mem[size_t(r * 80 + c) * 2], attr = screen.mem[size_t(r * 80 + c) * 2 + 1];
                    EXPECT_EQ(model.at(r, c).cp, uint32_t(ch)) << r << "," << c;
                    EXPECT_EQ(model.at(r, c).reverse, attr == 0x70) << r << "," << c;
                }
        } else {
            expectShows(model, screen);
            expectMargin(model, sc.termRows, sc.what);
        }
        EXPECT_LE(bytes.size(), sc.budget) << testing::PrintToString(bytes);
    }
}

// REP is used only where it is shorter: the same frames cost no more with
// it than without it, pages of a document and random changes alike.
TEST(Renderer, RepeatNeverMakesAFrameLarger) {
    for (int columns : {80, 132}) {
        SCOPED_TRACE(columns);
        RenderOptions withRep, without;
        withRep.repeat = true;
        Renderer a(withRep), b(without);
        a.resize(50, columns);
        b.resize(50, columns);
        Screen screen(50);
        uint32_t seed = 11;
        for (int round = 0; round < 60; round++) {
            if (round % 2 == 0) {
                page(screen, 1 + int(nextRandom(seed) % 40));
            } else {
                for (int k = int(nextRandom(seed) % 200); k > 0; k--) {
                    int r = int(nextRandom(seed) % 50), c = int(nextRandom(seed) % 80);
                    int run = 1 + int(nextRandom(seed) % 30);
                    uint8_t ch = "  x=\xcd"[nextRandom(seed) % 5];
                    uint8_t attr = nextRandom(seed) % 2 ? 0x1A : 0x1E;
                    for (int x = c; x < c + run && x < 80; x++) screen.set(r, x, ch, attr);
                }
            }
            size_t repBytes = a.render(screen.frame()).size(), plainBytes = b.render(screen.frame()).size();
            EXPECT_LE(repBytes, plainBytes) << "round " << round;
        }
    }
}

TEST(Glyphs, Cp437BothWays) {
    EXPECT_STREQ(glyphUtf8(0x01), "\u263A");
    EXPECT_STREQ(glyphUtf8(0x18), "\u2191");
    EXPECT_STREQ(glyphUtf8(0x7F), "\u2302");
    EXPECT_STREQ(glyphUtf8(0xB2), "\u2593");
    EXPECT_STREQ(glyphUtf8(0xE1), "\u00DF");
    EXPECT_STREQ(glyphUtf8(0x00), " ");
    EXPECT_STREQ(glyphUtf8(0xFF), " ");
    for (int code = 0x80; code < 0xFF; code++) {
        EXPECT_EQ(cp437FromUnicode(codePointOf(glyphUtf8(uint8_t(code)))), code) << code;
        EXPECT_GE(uint8_t(glyphAscii(uint8_t(code))), 0x20);
        EXPECT_LT(uint8_t(glyphAscii(uint8_t(code))), 0x7F);
    }
    EXPECT_EQ(glyphAscii(0xC4), '-');
    EXPECT_EQ(glyphAscii(0xB3), '|');
    EXPECT_EQ(glyphAscii(0xC5), '+');
    EXPECT_EQ(glyphAscii(0x82), 'e');
}

} // namespace
