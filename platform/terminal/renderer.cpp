#include "platform/terminal/renderer.h"

#include "platform/common/glyphs.h"

namespace {

// Look bits: character in 0-7, foreground 8-11, background 12-15, then the flags.
constexpr uint32_t kBlink = 1u << 16, kBold = 1u << 17, kUnderline = 1u << 18, kReverse = 1u << 19;
// A blank in the terminal's default background, as erasing with no colour
// set leaves it. No PC cell looks so: a colour cell on it is always sent.
constexpr uint32_t kDefaultBg = 1u << 20;

constexpr uint8_t kBlank = 0x20;

bool isBlank(uint32_t look) { return (look & 0xFF) == kBlank && look != kUnknownLook; }

// PC colours are BGR, ANSI colours RGB: bits 0 and 2 trade places.
uint8_t ansiOf(uint8_t pc) { return uint8_t((pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2); }

constexpr uint32_t kVgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void appendNumber(std::string& out, int n) {
    char digits[12];
    int len = 0;
    do {
        digits[len++] = char('0' + n % 10);
        n /= 10;
    } while (n);
    while (len) out += digits[--len];
}

int numberLength(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

} // namespace

void Renderer::resize(int rows, int columns) {
    termRows_ = rows;
    termColumns_ = columns;
    valid_ = false;
}

uint32_t Renderer::look(uint8_t ch, uint8_t attr, bool blink) const {
    uint32_t code = (ch == 0 || ch == 0xFF) ? kBlank : ch;
    if (options_.depth == ColourDepth::Mono) {
        // A monochrome adapter: background 7 with foreground 0 is reverse
        // video, foreground and background 0 show nothing, foreground 1 is
        // underlined, bit 3 is intense, bit 7 blinks.
        uint8_t fg = attr & 7, bg = (attr >> 4) & 7;
        uint32_t flags = 0;
        if (bg == 7 && fg == 0) flags |= kReverse;
        else if (bg == 0 && fg == 0) code = kBlank;
        else if (fg == 1 && bg == 0) flags |= kUnderline;
        if ((attr & 8) && !(flags & kReverse)) flags |= kBold;
        if (blink && (attr & 0x80)) flags |= kBlink;
        if (code == kBlank) flags &= ~(kBold | kBlink); // nothing to see of them
        return code | flags;
    }
    uint32_t fg = attr & 15;
    uint32_t bg = blink ? (attr >> 4) & 7 : attr >> 4;
    uint32_t flags = blink && (attr & 0x80) ? kBlink : 0;
    if (code == kBlank) { // a blank shows only its background
        fg = 0;
        flags = 0;
    }
    return code | fg << 8 | bg << 12 | flags;
}

Renderer::Style Renderer::styleOf(uint32_t look) const {
    Style s;
    if (options_.depth != ColourDepth::Mono) {
        s.fg = uint8_t(look >> 8 & 15);
        s.bg = uint8_t(look >> 12 & 15);
    }
    s.blink = look & kBlink;
    s.bold = look & kBold;
    s.underline = look & kUnderline;
    s.reverse = look & kReverse;
    return s;
}

void Renderer::appendColour(std::string& out, bool background, uint8_t colour) const {
    if (options_.depth == ColourDepth::TrueColour) {
        uint32_t rgb = kVgaPalette[colour & 15];
        out += background ? "48;2;" : "38;2;";
        appendNumber(out, int(rgb >> 16));
        out += ';';
        appendNumber(out, int(rgb >> 8 & 0xFF));
        out += ';';
        appendNumber(out, int(rgb & 0xFF));
        return;
    }
    int base = (background ? 40 : 30) + (colour & 8 ? 60 : 0);
    appendNumber(out, base + ansiOf(colour & 7));
}

// The style a blank can be drawn in: in colour only its background shows,
// so the foreground and blink may stay as they are. On a monochrome
// display the blank shows reverse and underline, and a bold or blink left
// over would show too (terminals brighten bold reverse), so it gets
// exactly its own rendition.
Renderer::Style Renderer::blankStyle(Style want) const {
    if (options_.depth != ColourDepth::Mono) {
        want.fg = current_.fg;
        want.blink = current_.blink;
    }
    return want;
}

// Sends one SGR with only the parameters that change, folded into the SGR
// just before it when nothing came between.
void Renderer::setStyle(std::string& out, Style want, bool blank) {
    if (blank) want = blankStyle(want);
    if (styleKnown_ && want == current_) return;
    bool fold = sgrIn_ == &out && sgrEnd_ == out.size();
    size_t start = out.size();
    if (fold) {
        out.back() = ';';
    } else {
        out += "\x1b[";
    }
    size_t first = out.size();
    auto sep = [&] {
        if (out.size() > first) out += ';';
    };
    if (!styleKnown_) {
        out += '0';
        current_ = Style{};
    }
    if (want.bold != current_.bold) { sep(); out += want.bold ? "1" : "22"; }
    if (want.underline != current_.underline) { sep(); out += want.underline ? "4" : "24"; }
    if (want.blink != current_.blink) { sep(); out += want.blink ? "5" : "25"; }
    if (want.reverse != current_.reverse) { sep(); out += want.reverse ? "7" : "27"; }
    if (want.fg != current_.fg && want.fg != 0xFF) { sep(); appendColour(out, false, want.fg); }
    if (want.bg != current_.bg && want.bg != 0xFF) { sep(); appendColour(out, true, want.bg); }
    if (out.size() == first) {
        out.resize(start);
        if (fold) out += 'm';
    } else {
        out += 'm';
    }
    sgrIn_ = &out;
    sgrEnd_ = out.size();
    current_ = want;
    styleKnown_ = true;
}

// Every rendition back to the terminal's default: SGR with its parameter
// left out, which means 0 (and stays 0 when more are folded on: "CSI ; 44 m").
void Renderer::resetStyle(std::string& out) {
    if (sgrIn_ == &out && sgrEnd_ == out.size()) {
        out.back() = ';';
        out += "0m";
    } else {
        out += "\x1b[m";
    }
    sgrIn_ = &out;
    sgrEnd_ = out.size();
    current_ = Style{};
    styleKnown_ = true;
}

void Renderer::moveTo(std::string& out, int row, int column) {
    if (row == curRow_ && column == curColumn_) return;
    if (row == curRow_ && curRow_ >= 0 && column == 0) {
        out += '\r';
    } else if (column == 0 && curRow_ >= 0 && row > curRow_ && !(regionBottom_ >= curRow_ && regionBottom_ < row) &&
               (curColumn_ != 0) + (row - curRow_) <= 3 + numberLength(row + 1)) {
        // The start of a row a little lower: carriage return and line feeds,
        // exact whatever width the terminal gave the glyphs before them. (A
        // line feed on the region's bottom row would scroll instead.)
        if (curColumn_ != 0) out += '\r';
        out.append(size_t(row - curRow_), '\n');
    } else if (row == curRow_ && curRow_ >= 0) {
        out += "\x1b[";
        appendNumber(out, column + 1);
        out += 'G';
    } else {
        out += "\x1b[";
        if (row > 0 || column > 0) appendNumber(out, row + 1);
        if (column > 0) {
            out += ';';
            appendNumber(out, column + 1);
        }
        out += 'H';
    }
    curRow_ = row;
    curColumn_ = column;
}

// A full-width BIOS scroll of rows the terminal shows: the same scroll of a
// terminal region (line feeds at its bottom, reverse index at its top), and
// the same move of the shadow. The rows it brings in are drawn afterwards.
void Renderer::applyScroll(std::string& out, const ScrollHint& h, int shownRows) {
    int top = h.top, bottom = h.bottom, lines = h.lines;
    if (h.left != 0 || h.right < kScreenColumns - 1 || top >= bottom || bottom >= shownRows) return;
    if (lines <= 0 || lines > bottom - top) return;
    // The region stays set for the next scroll of the same rows; cursor
    // moves are absolute, so it changes nothing else.
    if (top != regionTop_ || bottom != regionBottom_) {
        out += "\x1b[";
        appendNumber(out, top + 1);
        out += ';';
        appendNumber(out, bottom + 1);
        out += 'r';
        regionTop_ = top;
        regionBottom_ = bottom;
        curRow_ = curColumn_ = -1; // setting a region homes the cursor
    }
    // The terminal fills the rows a scroll brings in across its whole
    // width, in the current background: where it is wider than the screen,
    // that must be its default background, or the margin takes the colour.
    const bool plain = styleKnown_ && current_ == Style{};
    if (termColumns_ > kScreenColumns && !plain) resetStyle(out);
    if (options_.linuxConsole) {
        moveTo(out, h.down ? top : bottom, 0);
        for (int i = 0; i < lines; i++) out += h.down ? "\x1bM" : "\n";
    } else {
        out += "\x1b[";
        if (lines > 1) appendNumber(out, lines);
        out += h.down ? 'T' : 'S';
    }
    if (options_.linuxConsole) curRow_ = curColumn_ = -1;
    // The rows a scroll brings in are blank in the current background where
    // the terminal erases that way; otherwise what they show is not known.
    uint32_t fill = kUnknownLook;
    if (styleKnown_ && current_ == Style{})
        fill = options_.depth == ColourDepth::Mono ? kBlank : kBlank | kDefaultBg;
    else if (options_.backgroundErase && options_.depth != ColourDepth::Mono && styleKnown_ && current_.bg <= 15 &&
             !current_.reverse)
        fill = kBlank | uint32_t(current_.bg) << 12;
    uint32_t* s = shadow_.data();
    constexpr int W = kScreenColumns;
    if (!h.down) {
        for (int r = top; r + lines <= bottom; r++)
            for (int c = 0; c < W; c++) s[r * W + c] = s[(r + lines) * W + c];
        for (int r = bottom + 1 - lines; r <= bottom; r++)
            for (int c = 0; c < W; c++) s[r * W + c] = fill;
    } else {
        for (int r = bottom; r >= top + lines; r--)
            for (int c = 0; c < W; c++) s[r * W + c] = s[(r - lines) * W + c];
        for (int r = top; r < top + lines; r++)
            for (int c = 0; c < W; c++) s[r * W + c] = fill;
    }
}

// What a region scroll costs beyond the rows it saves, in bytes: setting the
// region (ESC [ t ; b r, up to 8) and the scroll itself (ESC [ n S, 3 or 4).
// A move that saves less is sent as rows.
constexpr int kRegionScrollCost = 12;

// Rows the terminal shows that the new screen has a few rows higher or
// lower (a page turned by less than a page) are moved there with one
// region scroll instead of being sent again, when that saves bytes.
void Renderer::scrollIfMoved(std::string& out, const uint32_t* want, int shownRows) {
    constexpr int W = kScreenColumns;
    const uint32_t* shadow = shadow_.data();
    auto sameRow = [&](int newRow, int oldRow) {
        for (int c = 0; c < W; c++)
            if (want[newRow * W + c] != shadow[oldRow * W + c]) return false;
        return true;
    };
    auto weight = [&](int r) { // about what sending row r costs
        int n = 0;
        for (int c = 0; c < W; c++) n += !isBlank(want[r * W + c]);
        return n;
    };
    int bestGain = 0, bestTop = 0, bestBottom = 0, bestLines = 0;
    bool bestDown = false;
    for (int lines = 1; lines < shownRows - 1; lines++) {
        for (bool down : {false, true}) {
            // The band runs from the first to the last row that moved.
            int first = -1, last = -1, saved = 0;
            for (int r = 0; r < shownRows; r++) {
                int from = down ? r - lines : r + lines;
                if (from < 0 || from >= shownRows || sameRow(r, r) || !sameRow(r, from)) continue;
                if (first < 0) first = r;
                last = r;
                saved += weight(r);
            }
            if (first < 0) continue;
            int top = down ? first - lines : first, bottom = down ? last : last + lines;
            if (top < 0) top = 0;
            // Rows of the band that were right already must be sent again.
            int lost = 0;
            for (int r = top; r <= bottom; r++)
                if (sameRow(r, r)) lost += weight(r);
            int gain = saved - lost - kRegionScrollCost;
            if (gain > bestGain) {
                bestGain = gain;
                bestTop = top;
                bestBottom = bottom;
                bestLines = lines;
                bestDown = down;
            }
        }
    }
    if (bestGain > 0)
        applyScroll(out, ScrollHint{uint8_t(bestTop), 0, uint8_t(bestBottom), uint8_t(W - 1), bestDown,
                                    uint8_t(bestLines), 0},
                    shownRows);
}

// The style for cell c of a row: a blank that needs an SGR for its
// background anyway takes the colours of the glyph after it too (up to
// column `end`), which then needs none.
void Renderer::setBlankOrGlyphStyle(std::string& out, const uint32_t* want, int c, int end) {
    Style style = styleOf(want[c]);
    bool blank = isBlank(want[c]);
    if (blank && options_.depth != ColourDepth::Mono && (!styleKnown_ || style.bg != current_.bg)) {
        for (int n = c + 1; n < end; n++) {
            if (isBlank(want[n])) continue;
            Style next = styleOf(want[n]);
            if (next.bg == style.bg) {
                style = next;
                blank = false;
            }
            break;
        }
    }
    setStyle(out, style, blank);
}

void Renderer::drawRow(std::string& out, int row, const uint32_t* want) {
    const int width = termColumns_ < kScreenColumns ? termColumns_ : kScreenColumns;
    uint32_t* shadow = &shadow_[size_t(row) * kScreenColumns];
    auto glyph = [&](uint32_t look) -> const char* {
        static thread_local char one[2];
        if (options_.utf8) return glyphUtf8(uint8_t(look));
        one[0] = glyphAscii(uint8_t(look));
        return one;
    };
    auto bgOf = [](uint32_t look) { return look >> 12 & 15; };
    auto erasable = [&](uint32_t look) {
        return isBlank(look) && !(look & (kUnderline | kReverse));
    };

    // A tail of blanks in one background is erased to the line end, where
    // erasing fills with the background and the line end is column 80.
    int tail = width;
    if (options_.backgroundErase && termColumns_ == kScreenColumns && erasable(want[width - 1])) {
        while (tail > 0 && erasable(want[tail - 1]) && bgOf(want[tail - 1]) == bgOf(want[width - 1])) tail--;
        int changed = 0;
        for (int c = tail; c < width; c++) changed += want[c] != shadow[c];
        if (changed < 2) tail = width;
    }

    // A row that also begins with a run of those blanks: the whole row is
    // erased first, from its start, and only what lies between is sent.
    if (tail < width) {
        int lead = 0, changed = 0;
        while (lead < tail && erasable(want[lead]) && bgOf(want[lead]) == bgOf(want[width - 1]))
            changed += want[lead] != shadow[lead], lead++;
        if (lead >= 6 && changed >= 2) {
            moveTo(out, row, 0);
            setBlankOrGlyphStyle(out, want, 0, width);
            out += "\x1b[K";
            for (int c = 0; c < width; c++) shadow[c] = want[width - 1];
            tail = width;
        }
    }

    // A row whose first change is a few cells in: from the row above, a
    // line feed and those cells again cost less than a cursor move.
    if (curRow_ >= 0 && row == curRow_ + 1 && curRow_ != regionBottom_) {
        int first = 0;
        while (first < tail && want[first] == shadow[first]) first++;
        if (first > 0 && first <= 4 && first < tail) moveTo(out, row, 0);
    }

    for (int c = 0; c < tail; c++) {
        if (want[c] == shadow[c]) continue;
        if (options_.backgroundErase && !options_.repeat && erasable(want[c])) {
            // A long run of blanks in one background: erased in place, then
            // the cursor moved past it, costs less than the blanks.
            int end = c;
            while (end < tail && erasable(want[end]) && bgOf(want[end]) == bgOf(want[c])) end++;
            int n = end - c;
            if (n > 6 + numberLength(n) + numberLength(end + 1)) {
                moveTo(out, row, c);
                setStyle(out, styleOf(want[c]), true);
                out += "\x1b[";
                appendNumber(out, n);
                out += 'X';
                for (int e = c; e < end; e++) shadow[e] = want[e];
                c = end - 1;
                continue;
            }
        }
        if (curRow_ == row && curColumn_ >= 0 && curColumn_ < c) {
            // Rewrite a short run of unchanged cells when that is cheaper
            // than a move and needs no colour change.
            int cost = 0;
            bool fits = true;
            for (int g = curColumn_; g < c && fits; g++) {
                Style s = styleOf(want[g]);
                if (isBlank(want[g])) s = blankStyle(s);
                fits = styleKnown_ && s == current_;
                cost += int(std::char_traits<char>::length(glyph(want[g])));
            }
            if (fits && cost <= 3 + numberLength(c + 1)) {
                for (int g = curColumn_; g < c; g++) out += glyph(want[g]);
                curColumn_ = c;
            }
        }
        moveTo(out, row, c);
        setBlankOrGlyphStyle(out, want, c, tail);
        const char* g = glyph(want[c]);
        out += g;
        shadow[c] = want[c];
        if (options_.repeat) {
            // A run of the same glyph: REP repeats it, when that is shorter.
            int run = 0;
            while (c + 1 + run < tail && want[c + 1 + run] == want[c]) run++;
            int length = int(std::char_traits<char>::length(g));
            if (run * length > 3 + (run > 1 ? numberLength(run) : 0)) {
                out += "\x1b[";
                if (run > 1) appendNumber(out, run);
                out += 'b';
                for (int e = c + 1; e <= c + run; e++) shadow[e] = want[e];
                c += run;
            }
        }
        curColumn_ = c + 1 < termColumns_ ? c + 1 : -1; // no wrap: the cursor stays at the edge
    }
    if (tail < width) {
        moveTo(out, row, tail);
        setStyle(out, styleOf(want[tail]), true);
        out += "\x1b[K";
        for (int c = tail; c < width; c++) shadow[c] = want[c];
    }
}

const std::string& Renderer::render(const Frame& frame) {
    const int shownRows = frame.rows < termRows_ ? frame.rows : termRows_;
    const int width = termColumns_ < kScreenColumns ? termColumns_ : kScreenColumns;
    const size_t cells = size_t(shownRows) * kScreenColumns;
    // The frame's buffers are members, kept from frame to frame: a frame
    // then allocates nothing once the first has sized them.
    std::vector<uint32_t>& want = want_;
    want.resize(cells);
    for (size_t i = 0; i < cells; i++) want[i] = look(frame.cells[i * 2], frame.cells[i * 2 + 1], frame.blink);

    std::string& body = body_;
    body.clear();
    sgrIn_ = nullptr;
    // The screen was laid out for another height: drawn anew, so that no
    // row of the old one stays below it.
    if (shadow_.size() != cells) valid_ = false;
    if (!valid_) {
        // The clear below leaves blanks in the default background, unless
        // a background is chosen for it.
        shadow_.assign(cells, options_.depth == ColourDepth::Mono ? kBlank : kBlank | kDefaultBg);
        // Home, then the rendition, then an erase from there to the end.
        body += regionTop_ >= 0 ? "\x1b[r" : "\x1b[H"; // resetting the region homes the cursor too
        regionTop_ = regionBottom_ = -1;
        curRow_ = curColumn_ = 0;
        resetStyle(body);
        if (options_.backgroundErase && termColumns_ == kScreenColumns && termRows_ == frame.rows) {
            // Clear in the background most blanks have: those cells are done.
            unsigned count[16] = {};
            for (uint32_t w : want)
                if (isBlank(w) && !(w & (kUnderline | kReverse))) count[w >> 12 & 15]++;
            unsigned best = 0;
            for (unsigned b = 1; b < 16; b++)
                if (count[b] > count[best]) best = b;
            uint32_t blankLook = kBlank | best << 12;
            if (count[best] > 0) {
                setStyle(body, styleOf(blankLook), true);
                shadow_.assign(cells, blankLook);
            }
        }
        body += "\x1b[J";
        valid_ = true;
    } else {
        for (size_t i = 0; i < frame.hintCount; i++) applyScroll(body, frame.hints[i], shownRows);
        // Rows a BIOS scroll moved are accounted for; otherwise look for rows
        // that moved all the same (a page step redraws rows the terminal has).
        if (frame.hintCount == 0 && width == kScreenColumns) scrollIfMoved(body, want.data(), shownRows);
    }
    for (int r = 0; r < shownRows; r++) drawRow(body, r, &want[size_t(r) * kScreenColumns]);

    bool showCursor = frame.cursorVisible && frame.cursorRow < shownRows && frame.cursorColumn < width;
    int shape = frame.cursorBlock ? 1 : 3; // blinking block or underline, as a PC cursor blinks
    std::string& out = out_;
    out.clear();
    if (body.empty() && showCursor == cursorShown_ &&
        (!showCursor || (shape == cursorShape_ && curRow_ == frame.cursorRow && curColumn_ == frame.cursorColumn)))
        return out;
    if (options_.synchronized) out += "\x1b[?2026h";
    if (cursorShown_ && !body.empty()) {
        out += "\x1b[?25l";
        cursorShown_ = false;
    }
    out += body;
    if (showCursor) {
        if (shape != cursorShape_) {
            out += "\x1b[";
            appendNumber(out, shape);
            out += " q";
            cursorShape_ = shape;
        }
        moveTo(out, frame.cursorRow, frame.cursorColumn);
        if (!cursorShown_) out += "\x1b[?25h";
        cursorShown_ = true;
    } else if (cursorShown_) {
        out += "\x1b[?25l";
        cursorShown_ = false;
    }
    if (options_.synchronized) out += "\x1b[?2026l";
    return out;
}
