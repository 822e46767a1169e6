// A small terminal model the tests replay a program's or the renderer's
// output on, to read back what a terminal would show.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

// A terminal with autowrap off: CUP, CHA, CUF, CR, LF, RI, DECSTBM, SU, SD, EL,
// ECH, ED, REP, SGR (colours, bold, underline, blink, reverse) and UTF-8
// text. Everything else it is sent (private modes, cursor shapes) changes
// nothing it shows. As xterm and VTE do, erasing and scrolling fill the
// cells they clear, across the terminal's whole width, with blanks in the
// current background (and nothing else of the rendition); -1 is the
// terminal's default colour.
struct TermModel {
    struct Cell {
        uint32_t cp = ' ';
        int fg = -1, bg = -1;
        bool bold = false, underline = false, blink = false, reverse = false;
    };
    int rows, cols;
    std::vector<Cell> cells;
    int row = 0, col = 0, top = 0, bottom;
    Cell pen;
    std::tuple<int, int, Cell> saved{0, 0, Cell{}}; // by DECSC
    bool cursorShown = true;
    int outside = 0; // writes past the edges
    uint32_t last = 0; // the last glyph written, for REP
    std::string title = "the shell's title";  // the window's title (OSC 0 or 2)
    std::vector<std::string> titles;         // its stack (CSI 22 t pushes, CSI 23 t pops)
    // As some terminals do, erasing and scrolling under reverse video fill
    // with reverse blanks (else with the background alone).
    bool eraseKeepsReverse = false;
    // As kitty does, a scroll brings rows in as blanks in the default
    // background, while erasing still fills with the current one.
    bool scrollFillsDefault = false;
    // As st does, CSI ? u (the keyboard protocol's question) is taken as
    // CSI u: the cursor and its pen put back as DECSC saved them.
    bool questionURestoresCursor = false;

    TermModel(int r, int c) : rows(r), cols(c), cells(size_t(r * c)), bottom(r - 1) {}
    Cell& at(int r, int c) { return cells[size_t(r * cols + c)]; }

    Cell blank() const {
        Cell b;
        b.bg = pen.bg;
        b.reverse = eraseKeepsReverse && pen.reverse;
        return b;
    }
    Cell scrolledIn() const { return scrollFillsDefault ? Cell{} : blank(); }
    void scrollUp() {
        for (int r = top; r < bottom; r++)
            for (int c = 0; c < cols; c++) at(r, c) = at(r + 1, c);
        for (int c = 0; c < cols; c++) at(bottom, c) = scrolledIn();
    }
    void scrollDown() {
        for (int r = bottom; r > top; r--)
            for (int c = 0; c < cols; c++) at(r, c) = at(r - 1, c);
        for (int c = 0; c < cols; c++) at(top, c) = scrolledIn();
    }
    void sgr(const std::vector<int>& p) {
        for (size_t i = 0; i < p.size(); i++) {
            int v = p[i] < 0 ? 0 : p[i];
            if (v == 0) pen = Cell{};
            else if (v == 1) pen.bold = true;
            else if (v == 22) pen.bold = false;
            else if (v == 4) pen.underline = true;
            else if (v == 24) pen.underline = false;
            else if (v == 5) pen.blink = true;
            else if (v == 25) pen.blink = false;
            else if (v == 7) pen.reverse = true;
            else if (v == 27) pen.reverse = false;
            else if (v >= 30 && v <= 37) pen.fg = v - 30;
            else if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
            else if (v >= 40 && v <= 47) pen.bg = v - 40;
            else if (v >= 100 && v <= 107) pen.bg = v - 100 + 8;
            else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
                int rgb = p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4];
                (v == 38 ? pen.fg : pen.bg) = 1000 + rgb;
                i += 4;
            } else ADD_FAILURE() << "SGR " << v;
        }
    }
    void put(uint32_t cp) {
        if (row >= rows || col >= cols) {
            outside++;
            return;
        }
        last = cp;
        Cell c = pen;
        c.cp = cp;
        at(row, col) = c;
        if (col < cols - 1) col++;
        else col = cols; // autowrap off: held at the edge, the next write lands there too
        if (col == cols) col = cols - 1;
    }
    void feed(const std::string& s) {
        for (size_t i = 0; i < s.size();) {
            auto b = uint8_t(s[i]);
            // CAN ends whatever sequence or character it cuts, as a terminal
            // takes it: the restore after a signal sends it where a frame
            // may have been cut short.
            if (b == 0x18) { i++; continue; }
            if (b == 0x1b) {
                if (s[i + 1] == 0x18) { i += 2; continue; }
                if (s[i + 1] == 'M') {
                    if (row == top) scrollDown();
                    else if (row > 0) row--;
                    i += 2;
                    continue;
                }
                if (s[i + 1] == '7' || s[i + 1] == '8') { // DECSC, DECRC: the cursor and its pen
                    if (s[i + 1] == '7') saved = {row, col, pen};
                    else std::tie(row, col, pen) = saved;
                    i += 2;
                    continue;
                }
                if (s[i + 1] == ']') { // OSC: up to BEL or ST
                    size_t end = s.find_first_of("\a\x1b", i + 2);
                    ASSERT_NE(end, std::string::npos) << "unended OSC at " << i;
                    std::string body = s.substr(i + 2, end - i - 2);
                    if (body.rfind("2;", 0) == 0 || body.rfind("0;", 0) == 0) title = body.substr(2);
                    i = end + (s[end] == '\a' ? 1 : 2);
                    continue;
                }
                ASSERT_EQ(s[i + 1], '[') << "escape at " << i;
                size_t j = i + 2;
                const char marker = s[j];
                bool priv = marker == '?' || marker == '>' || marker == '<'; // DEC private, keyboard modes
                if (priv) j++;
                std::vector<int> p{-1};
                while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) {
                    if (s[j] == ';') p.push_back(-1);
                    else p.back() = (p.back() < 0 ? 0 : p.back() * 10) + (s[j] - '0');
                    j++;
                }
                std::string inter;
                while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x2f) inter += s[j++];
                char f = s[j];
                i = j + 1;
                if (f == 0x18) continue; // cut short and cancelled
                auto arg = [&](size_t k, int d) { return k < p.size() && p[k] > 0 ? p[k] : d; };
                if (questionURestoresCursor && marker == '?' && f == 'u' && inter.empty()) {
                    std::tie(row, col, pen) = saved;
                    continue;
                }
                if (priv || !inter.empty()) {
                    for (int mode : p)
                        if (priv && mode == 25) cursorShown = f == 'h';
                    continue;
                }
                switch (f) {
                case 'H': row = std::min(rows, arg(0, 1)) - 1; col = std::min(cols, arg(1, 1)) - 1; break;
                case 'G': col = arg(0, 1) - 1; break;
                case 'C': col = std::min(cols - 1, col + arg(0, 1)); break; // wine's console moves over blanks
                case 'D': col = std::max(0, col - arg(0, 1)); break;
                case 'r': top = arg(0, 1) - 1; bottom = arg(1, rows) - 1; row = col = 0; break;
                case 'm': sgr(p); break;
                case 'S': for (int k = 0; k < arg(0, 1); k++) scrollUp(); break;
                case 'T': for (int k = 0; k < arg(0, 1); k++) scrollDown(); break;
                case 'K': for (int c = col; c < cols; c++) at(row, c) = blank(); break;
                case 'X': for (int c = col; c < cols && c < col + arg(0, 1); c++) at(row, c) = blank(); break;
                case 'J': // 2: all; 0: from the cursor to the end
                    ASSERT_TRUE(p[0] == 2 || p[0] <= 0) << "ED " << p[0];
                    for (size_t k = p[0] == 2 ? 0 : size_t(row * cols + col); k < cells.size(); k++) cells[k] = blank();
                    break;
                case 't': // the title stack
                    if (p[0] == 22) titles.push_back(title);
                    else if (p[0] == 23) { // an empty stack pops nothing
                        if (!titles.empty()) { title = titles.back(); titles.pop_back(); }
                    } else ADD_FAILURE() << "CSI " << p[0] << " t";
                    break;
                case 'c': break; // the device attributes question: nothing drawn
                case 'b': ASSERT_NE(last, 0u) << "REP with no glyph before"; for (int k = arg(0, 1); k > 0; k--) put(last); break;
                default: ADD_FAILURE() << "CSI final " << f;
                }
                continue;
            }
            if (b == '\r') { col = 0; i++; continue; }
            if (b == '\n') {
                if (row == bottom) scrollUp();
                else if (row < rows - 1) row++;
                i++;
                continue;
            }
            ASSERT_GE(b, 0x20) << "control byte " << int(b);
            uint32_t cp = b;
            size_t n = 1;
            if (b >= 0xF0) { cp = b & 7; n = 4; }
            else if (b >= 0xE0) { cp = b & 15; n = 3; }
            else if (b >= 0xC0) { cp = b & 31; n = 2; }
            size_t k = 1;
            for (; k < n && i + k < s.size() && (uint8_t(s[i + k]) & 0xC0) == 0x80; k++) cp = cp << 6 | (uint8_t(s[i + k]) & 0x3f);
            if (k < n) { i += k; continue; } // a character cut short: the terminal drops it
            put(cp);
            i += n;
        }
    }
};

// The code points of a row of the model, as UTF-8.
inline std::string rowUtf8(TermModel& m, int row, int column = 0, int width = -1) {
    std::string s;
    if (width < 0) width = m.cols - column;
    for (int c = column; c < column + width; c++) {
        uint32_t cp = m.at(row, c).cp;
        if (cp < 0x80) {
            s += char(cp);
        } else if (cp < 0x800) {
            s += char(0xC0 | (cp >> 6));
            s += char(0x80 | (cp & 0x3F));
        } else {
            s += char(0xE0 | (cp >> 12));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        }
    }
    return s;
}
