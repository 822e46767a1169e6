#include "platform/terminal/renderer.h"
#include <algorithm>
#include <cstring>
#include <span>

#include "platform/common/glyphs.h"
#include "platform/common/decimal.h"


// The steps of the loops over a frame's cells and rows, counted only in a
// test's build of the renderer: a frame's work is held to its rows there.
#ifdef RAVELIN_COUNT_RENDER_WORK
uint64_t renderWork = 0;
#define COUNT_WORK(n) (renderWork += uint64_t(n))
#else
#define COUNT_WORK(n) ((void)0)
#endif

namespace {

// Look bits: character in 0-7, foreground 8-11, background 12-15, then the flags.
constexpr uint32_t kBlink = 1u << 16, kBold = 1u << 17, kUnderline = 1u << 18, kReverse = 1u << 19;
// A blank in the terminal's default background, as erasing with no colour
// set leaves it. No PC cell looks so: a colour cell on it is always sent.
constexpr uint32_t kDefaultBg = 1u << 20;

constexpr uint8_t kBlank = 0x20;

bool isBlank(uint32_t look) { return (look & 0xFF) == kBlank && look != kUnknownLook; }
uint32_t bgOf(uint32_t look) { return look >> 12 & 15; }
// A blank as erasing leaves it: nothing of underline or reverse to show.
bool erasable(uint32_t look) { return isBlank(look) && !(look & (kUnderline | kReverse)); }

// PC colours are BGR, ANSI colours RGB: bits 0 and 2 trade places.
uint8_t ansiOf(uint8_t pc) { return uint8_t((pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2); }

constexpr uint32_t kVgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void appendNumber(std::string& out, int n) {
    char digits[12];
    out += decimal(n, digits);
}

// ESC [ n F, the count left out where it is 1.
void appendCsi(std::string& out, int n, char final) {
    out += "\x1b[";
    if (n > 1) appendNumber(out, n);
    out += final;
}

int numberLength(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// The bytes of the sequences the renderer weighs against each other.
int chaCost(int column) { return 3 + numberLength(column + 1); } // ESC [ n G
int cufCost(int n) { return n > 1 ? 3 + numberLength(n) : 3; }  // ESC [ n C
int echCost(int n) { return n > 1 ? 3 + numberLength(n) : 3; }  // ESC [ n X
int repCost(int n) { return n > 1 ? 3 + numberLength(n) : 3; }  // ESC [ n b
int cupCost(int row, int column) {                              // ESC [ r ; c H
    return row == 0 && column == 0 ? 3 : 3 + numberLength(row + 1) + (column > 0 ? 1 + numberLength(column + 1) : 0);
}

} // namespace

void Renderer::resize(int rows, int columns) {
    termRows_ = rows;
    termColumns_ = columns;
    valid_ = false;
    cursorShape_ = -1; // after a suspend the restore gave the terminal's own shape back
}

// The look of character 1 in an attribute, or a blank where the attribute
// shows no glyph: looksOf puts each cell's character in. Kept out of the
// loop over the 256 attributes, which inlined would be vectorized, in more
// bytes than the loop saves.
[[gnu::noinline]] uint32_t Renderer::attrLook(uint8_t attr, bool blink) const {
    if (options_.depth == ColourDepth::Mono) {
        // A monochrome adapter: background 7 with foreground 0 is reverse
        // video, foreground and background 0 show nothing, foreground 1 is
        // underlined, bit 3 is intense, bit 7 blinks.
        uint8_t fg = attr & 7, bg = (attr >> 4) & 7;
        if (bg == 0 && fg == 0) return kBlank;
        uint32_t look = 1;
        if (bg == 7 && fg == 0) look |= kReverse;
        else if (fg == 1 && bg == 0) look |= kUnderline;
        if ((attr & 8) && !(look & kReverse)) look |= kBold;
        if (blink && (attr & 0x80)) look |= kBlink;
        return look;
    }
    uint32_t bg = blink ? (attr >> 4) & 7 : attr >> 4;
    return 1 | (attr & 15u) << 8 | bg << 12 | (blink && (attr & 0x80) ? kBlink : 0);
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

// The cursor to (row, column), the shortest way that is exact whatever
// width the terminal gave the glyphs before it: on the same row a carriage
// return or an absolute column; a few rows lower line feeds, a few higher
// reverse indexes, after a carriage return and before a move right from the
// row's start; else an absolute position. Neither a line feed on the
// region's bottom row nor a reverse index on its top row is used: they
// would scroll.
Renderer::Move Renderer::planMove(int row, int column) const {
    if (row == curRow_ && column == curColumn_) return {Move::None, 0};
    if (row == curRow_ && curRow_ >= 0) return column == 0 ? Move{Move::Return, 1} : Move{Move::Column, chaCost(column)};
    const int cr = curColumn_ != 0, right = column > 0 ? cufCost(column) : 0;
    const int top = regionTop_ >= 0 ? regionTop_ : 0;
    const bool feeds = curRow_ >= 0 && row > curRow_ && !(regionBottom_ >= curRow_ && regionBottom_ < row);
    const bool indexes = curRow_ >= 0 && row < curRow_ && !(top > row && top <= curRow_);
    const int steps = feeds ? row - curRow_ : curRow_ - row, each = feeds ? 1 : 2;
    const int relative = cr + steps * each + right;
    if ((feeds || indexes) && relative <= cupCost(row, column))
        return {feeds ? Move::Feeds : Move::Indexes, relative};
    return {Move::Position, cupCost(row, column)};
}

void Renderer::moveTo(std::string& out, int row, int column) {
    const Move move = planMove(row, column);
    switch (move.kind) {
    case Move::None: return;
    case Move::Return: out += '\r'; break;
    case Move::Column: appendCsi(out, column + 1, 'G'); break;
    case Move::Feeds:
    case Move::Indexes:
        if (curColumn_ != 0) out += '\r';
        for (int i = curRow_; i != row; i += move.kind == Move::Feeds ? 1 : -1)
            out += move.kind == Move::Feeds ? "\n" : "\x1bM";
        if (column > 0) appendCsi(out, column, 'C');
        break;
    case Move::Position:
        out += "\x1b[";
        if (row > 0 || column > 0) appendNumber(out, row + 1);
        if (column > 0) {
            out += ';';
            appendNumber(out, column + 1);
        }
        out += 'H';
        break;
    }
    curRow_ = row;
    curColumn_ = column;
}

// What the rows a scroll brings in show: blanks in the current background
// where the terminal erases and scrolls so, blanks in its default one where
// it only erases so, or plain blanks with no rendition set or on
// a monochrome display with only bold or blink (which show nothing on a
// blank). Under reverse video or underline terminals differ (some fill
// with the rendition), so what they show is not known.
uint32_t Renderer::scrolledInFill() const {
    if (!styleKnown_) return kUnknownLook;
    if (current_ == Style{}) return options_.depth == ColourDepth::Mono ? kBlank : kBlank | kDefaultBg;
    if (current_.reverse || current_.underline) return kUnknownLook;
    if (options_.depth == ColourDepth::Mono) return kBlank;
    if (!options_.backgroundErase || current_.bg > 15) return kUnknownLook;
    return options_.scrollErase ? kBlank | uint32_t(current_.bg) << 12 : kBlank | kDefaultBg;
}

// A full-width BIOS scroll of rows the terminal shows: the same scroll of a
// terminal region (line feeds at its bottom, reverse index at its top), and
// the same move of the shadow. The rows it brings in are drawn afterwards.
// A scroll a region scroll can do: whole rows the terminal shows.
static bool scrollApplies(const ScrollHint& h, int shownRows) {
    return h.left == 0 && h.right >= kScreenColumns - 1 && h.top < h.bottom && h.bottom < shownRows && h.lines > 0 &&
           h.lines <= h.bottom - h.top;
}

void Renderer::applyScroll(std::string& out, const ScrollHint& h, int shownRows) {
    const int top = h.top, bottom = h.bottom, lines = h.lines;
    if (!scrollApplies(h, shownRows)) return;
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
    // The rows kept move by `lines`; those brought in take the fill.
    const int keptFrom = h.down ? top : top + lines, keptTo = h.down ? top + lines : top;
    memmove(shadowRow(keptTo), shadowRow(keptFrom), size_t(bottom + 1 - top - lines) * kScreenColumns * sizeof(uint32_t));
    std::fill_n(shadowRow(h.down ? top : bottom + 1 - lines), size_t(lines) * kScreenColumns, scrolledInFill());
}

// What a region scroll costs beyond the rows it saves, in bytes: setting the
// region (ESC [ t ; b r, up to 8) and the scroll itself (ESC [ n S, 3 or 4).
// A move that saves less is sent as rows.
constexpr int kRegionScrollCost = 12;
constexpr int kScrollCost = 4;
constexpr int kStyleAgainCost = 12; // ESC [ m, then ESC [ 9 2 ; 4 4 m
// About what an erase of blanks costs (ESC [ 8 0 X): in a row's changes, and
// in each row a scroll brings in where it does not come in in the page's
// background.
constexpr int kEraseCost = 5;
// A row that begins with at least this many blanks in the background of its
// closing blanks, and at least kRowEraseChanged of them changed, is erased
// whole first and only what lies between is sent.
constexpr int kRowEraseLead = 6;
constexpr int kRowEraseChanged = 2;
// A closing run of blanks is erased to the line end once this many of its
// cells changed; a single cell costs less sent as it is.
constexpr int kTailEraseChanged = 2;
// A row whose first change is at most this many cells in is begun from the
// row above, with a line feed, and those cells are written again.
constexpr int kLineFeedReach = 4;

// Rows the terminal shows that the new screen has a few rows higher or
// lower (a page turned by less than a page) are moved there with one
// region scroll instead of being sent again, when that saves bytes: the
// scroll that does it, or false. Each row's facts are found once a frame
// (a hash of what it shows and of what it is to show; what sending it whole
// costs; what bringing it up to date where it is costs), so that each shift
// only adds them up and a frame's time grows with its rows. Rows of equal
// hashes are taken for equal: were two not, the scroll would cost bytes,
// never a wrong screen, as every row is then drawn against what it shows.
bool Renderer::findMovedRows(int shownRows, ScrollHint& scroll, uint32_t* firstChanged) {
    constexpr int W = kScreenColumns;
    const size_t n = size_t(shownRows);
    uint32_t facts[4 * kVideoRows + 1]; // sized by the most rows a screen has: no frame allocates
    uint32_t* const oldHash = facts;    // per row: what it shows,
    uint32_t* const newHash = oldHash + n;  // what it is to show,
    uint32_t* const weight = newHash + n;   // its glyphs: about what sending it whole costs,
    uint32_t* const extraBefore = weight + n; // and that beyond what its changes cost, summed to it
    extraBefore[0] = 0;
    for (int r = 0; r < shownRows; r++) {
        const uint32_t* want = looksOf(r);
        const uint32_t* shown = shadowRow(r);
        uint32_t oldH = 2166136261u, newH = oldH; // FNV-1a over the row's looks
        COUNT_WORK(W);
        int glyphs = 0, changed = 0, blanksChanged = 0;
        uint32_t first = kUnknownLook;
        for (int c = 0; c < W; c++) {
            oldH = (oldH ^ shown[c]) * 16777619u;
            newH = (newH ^ want[c]) * 16777619u;
            const bool blank = isBlank(want[c]), differs = want[c] != shown[c];
            glyphs += !blank;
            changed += !blank && differs;
            blanksChanged |= blank && differs;
            if (differs && first == kUnknownLook) first = want[c];
        }
        if (firstChanged) firstChanged[r] = first;
        oldHash[r] = oldH;
        newHash[r] = newH;
        weight[r] = uint32_t(glyphs);
        extraBefore[r + 1] = extraBefore[r] + uint32_t(glyphs - changed - (blanksChanged ? kEraseCost : 0));
    }
    auto inPlace = [&](int r) { return int(weight[r] - (extraBefore[r + 1] - extraBefore[r])); };
    // Each changed row adds what it saves to the shift that brings a row
    // shown with its looks there (the rows shown found by hash, through a
    // table), so the work grows with the rows and their matches, not with
    // every shift tried. The band of a shift runs from the first to the
    // last row it moves.
    struct Shift {
        uint8_t first, last; // rows: the first + 1 (0: it moves none), the last
        int16_t saved, movedExtra;
    };
    Shift shifts[2 * kVideoRows] = {}; // by the row a row comes from, less the row it goes to
    uint8_t rowsOfHash[256] = {}, nextOfHash[kVideoRows]; // a row shown + 1, 0 none
    for (int r = 0; r < shownRows; r++) {
        nextOfHash[r] = rowsOfHash[oldHash[r] & 255];
        rowsOfHash[oldHash[r] & 255] = uint8_t(r + 1);
    }
    for (int r = 0; r < shownRows; r++)
        for (int from = newHash[r] != oldHash[r] ? rowsOfHash[newHash[r] & 255] : 0; from; from = nextOfHash[from - 1]) {
            COUNT_WORK(1);
            if (oldHash[from - 1] != newHash[r]) continue;
            Shift& shift = shifts[kVideoRows + from - 1 - r];
            if (!shift.first) shift.first = uint8_t(r + 1);
            shift.last = uint8_t(r);
            shift.saved = int16_t(shift.saved + inPlace(r));
            shift.movedExtra = int16_t(shift.movedExtra + int(weight[r]) - inPlace(r));
        }
    // Where the rows a scroll brings in are not in the page's background
    // (a wider terminal's margin keeps its own; kitty), each is erased too.
    const int fillCost = termColumns_ > W || !options_.scrollErase ? kEraseCost : 0;
    // On a wider terminal the colours are reset for the scroll and set again after it.
    const int styleCost = termColumns_ > W ? kStyleAgainCost : 0;
    int bestGain = 0, bestTop = 0, bestBottom = 0, bestLines = 0;
    bool bestDown = false;
    for (int lines = 1; lines < shownRows - 1; lines++) {
        for (bool down : {false, true}) {
            // A row moved saves what its changes cost; every other row of
            // the band is then sent whole, not only its changes.
            COUNT_WORK(1);
            const Shift& shift = shifts[down ? kVideoRows - lines : kVideoRows + lines];
            if (!shift.first) continue;
            const int first = shift.first - 1, last = shift.last;
            int top = down ? first - lines : first, bottom = down ? last : last + lines;
            if (top < 0) top = 0;
            const int lost = int(extraBefore[bottom + 1] - extraBefore[top]) - shift.movedExtra + lines * fillCost;
            // A region left set from the scroll before needs no setting.
            const int regionCost = top == regionTop_ && bottom == regionBottom_ ? kScrollCost : kRegionScrollCost;
            int gain = shift.saved - lost - regionCost - styleCost;
            if (gain > bestGain) {
                bestGain = gain;
                bestTop = top;
                bestBottom = bottom;
                bestLines = lines;
                bestDown = down;
            }
        }
    }
    if (bestGain <= 0) return false;
    scroll = ScrollHint{uint8_t(bestTop), 0, uint8_t(bestBottom), uint8_t(W - 1), bestDown, uint8_t(bestLines), 0};
    return true;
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

const char* Renderer::glyph(uint32_t look) const {
    if (options_.utf8) return glyphUtf8(uint8_t(look));
    ascii_[0] = glyphAscii(uint8_t(look));
    return ascii_;
}

// The blanks that close a row, in one background: where they begin (the
// row's width when it ends in anything else, or erasing fills with nothing).
int Renderer::closingBlanks(const uint32_t* want, int width) const {
    if (!options_.backgroundErase || !erasable(want[width - 1])) return width;
    int tail = width;
    while (tail > 0 && erasable(want[tail - 1]) && bgOf(want[tail - 1]) == bgOf(want[width - 1])) tail--;
    return tail;
}

// A row that ends in blanks of one background, enough of them changed: when
// it also begins with a run of those blanks, it is erased whole first (to
// the line end where that is the screen's edge, else its 80 cells) and only
// what lies between is sent; otherwise its closing blanks are erased to the
// line end, where that is the screen's edge. Gives where the cells to send
// one by one end.
int Renderer::eraseRowEnds(std::string& out, int row, const uint32_t* want) {
    const int width = rowWidth();
    uint32_t* shadow = shadowRow(row);
    const bool lineEnd = termColumns_ == kScreenColumns; // EL stops at the screen's edge
    const int tail = closingBlanks(want, width);
    int tailChanged = 0;
    for (int c = tail; c < width; c++) tailChanged += want[c] != shadow[c];
    if (tail == width || tailChanged < kTailEraseChanged) return width;
    int lead = 0, changed = 0;
    while (lead < tail && erasable(want[lead]) && bgOf(want[lead]) == bgOf(want[width - 1]))
        changed += want[lead] != shadow[lead], lead++;
    if (lead >= kRowEraseLead && changed >= kRowEraseChanged) {
        moveTo(out, row, 0);
        setBlankOrGlyphStyle(out, want, 0, width);
        if (lineEnd) out += "\x1b[K";
        else appendCsi(out, width, 'X');
        for (int c = 0; c < width; c++) shadow[c] = want[width - 1];
        return width;
    }
    return lineEnd ? tail : width; // on a wider terminal the closing run is weighed as any other
}

// A row whose first change is a few cells in, right below the cursor: a
// line feed and those cells again cost less than a cursor move.
void Renderer::startFromRowAbove(std::string& out, int row, const uint32_t* want, int tail) {
    if (curRow_ < 0 || row != curRow_ + 1 || curRow_ == regionBottom_) return;
    const uint32_t* shadow = shadowRow(row);
    int first = 0;
    while (first < tail && want[first] == shadow[first]) first++;
    if (first > 0 && first <= kLineFeedReach && first < tail) moveTo(out, row, 0);
}

// A run of blanks in one background from cell c, up to its last changed
// cell: erased in place (ESC [ n X) when that and the move past it cost less
// than sending the blanks, as they are or repeated. True when erased; c is
// then the run's last cell.
bool Renderer::eraseBlankRun(std::string& out, int row, const uint32_t* want, int& c, int tail) {
    if (!options_.backgroundErase || !erasable(want[c])) return false;
    uint32_t* shadow = shadowRow(row);
    const uint32_t bg = bgOf(want[c]);
    int end = c, changedEnd = c;
    for (; end < tail && erasable(want[end]) && bgOf(want[end]) == bg; end++)
        if (want[end] != shadow[end]) changedEnd = end + 1;
    // The cursor a few unchanged blanks of the run's background before it:
    // the erase begins there, with no move.
    int start = c;
    if (curRow_ == row && curColumn_ >= 0 && curColumn_ < c) {
        start = curColumn_;
        for (int b = curColumn_; b < c && start < c; b++)
            if (!erasable(want[b]) || bgOf(want[b]) != bg) start = c;
    }
    // The next cell to send: the move there comes from the run's start
    // after an erase, from its end after blanks (none when that is it).
    int next = changedEnd;
    while (next < tail && want[next] == shadow[next]) next++;
    const bool more = next < tail || tail < rowWidth();
    const int n = changedEnd - c;
    int sent = (c - start) + n;
    if (options_.repeat && n > 1 && repCost(n - 1) < n - 1) sent = (c - start) + 1 + repCost(n - 1);
    if (more && next > changedEnd) sent += chaCost(next);
    const int erased = echCost(changedEnd - start) + (more ? chaCost(next) : 0);
    if (erased > sent) return false; // alike: erased, which leaves the cursor nearer the next row's start
    if (start == c) {
        bridgeUnchanged(out, row, want, c);
        moveTo(out, row, c);
    }
    setStyle(out, styleOf(want[c]), true);
    appendCsi(out, changedEnd - curColumn_, 'X');
    for (int e = c; e < changedEnd; e++) shadow[e] = want[e];
    c = changedEnd - 1;
    return true;
}

// The cursor a few cells left of c on its row: the unchanged cells between
// are written again when that costs less than a move and needs no colour
// change.
void Renderer::bridgeUnchanged(std::string& out, int row, const uint32_t* want, int c) {
    if (curRow_ != row || curColumn_ < 0 || curColumn_ >= c) return;
    if (c - curColumn_ > chaCost(c)) return; // a glyph is at least a byte: no need to weigh them
    int cost = 0;
    for (int g = curColumn_; g < c; g++) {
        Style s = styleOf(want[g]);
        if (isBlank(want[g])) s = blankStyle(s);
        if (!styleKnown_ || !(s == current_) || (want[g] & kLinked)) return; // a link's cells go whole
        cost += int(std::char_traits<char>::length(glyph(want[g])));
    }
    if (cost > chaCost(c)) return;
    for (int g = curColumn_; g < c; g++) out += glyph(want[g]);
    curColumn_ = c;
}

// Cell c, and with REP the run of the same glyph after it, up to its last
// changed cell, when repeating costs less; c is then the last cell sent.
void Renderer::drawGlyphRun(std::string& out, int row, const uint32_t* want, int& c, int tail) {
    uint32_t* shadow = shadowRow(row);
    // A change a few cells into a row the cursor is not on: the move to the
    // row's start can be shorter, and the cells before it, unchanged and in
    // the style this one sets, are written again.
    if (curRow_ != row && c > 0 && c <= kLineFeedReach) {
        const Style style = styleOf(want[c]);
        int cost = planMove(row, 0).cost;
        bool fits = true;
        for (int g = 0; g < c && fits; g++) {
            Style s = styleOf(want[g]);
            if (isBlank(want[g]) && options_.depth != ColourDepth::Mono) s.fg = style.fg, s.blink = style.blink;
            fits = s == style && !isBlank(want[c]);
            cost += int(std::char_traits<char>::length(glyph(want[g])));
        }
        if (fits && cost < planMove(row, c).cost) {
            moveTo(out, row, 0);
            setStyle(out, style, false);
            for (int g = 0; g < c; g++) out += glyph(want[g]);
            curColumn_ = c;
        }
    }
    moveTo(out, row, c);
    setBlankOrGlyphStyle(out, want, c, tail);
    const char* g = glyph(want[c]);
    const int length = int(std::char_traits<char>::length(g));
    out += g;
    shadow[c] = want[c];
    if (options_.repeat) {
        int run = 0;
        for (int r = 1; c + r < tail && want[c + r] == want[c]; r++)
            if (shadow[c + r] != want[c + r]) run = r;
        if (run * length > repCost(run)) {
            appendCsi(out, run, 'b');
            for (int e = c + 1; e <= c + run; e++) shadow[e] = want[e];
            c += run;
        }
    }
    curColumn_ = c + 1 < termColumns_ ? c + 1 : -1; // no wrap: the cursor stays at the edge
}

// The looks of a row of the frame, in a buffer of one row (the frame's
// cells are the machine's video memory: no copy of the screen is kept). A
// look is what the renderer compares: the character, blanks made alike (a
// blank shows only its background, or on a monochrome display its reverse
// and underline), and the style bits; each cell's is its attribute's, from
// the frame's table, with its character put in.
const uint32_t* Renderer::looksOf(int row) {
    const uint8_t* cell = cells_ + size_t(row) * kScreenColumns * 2;
    const uint32_t blankBits = options_.depth == ColourDepth::Mono ? kUnderline | kReverse : 0xF000;
    COUNT_WORK(kScreenColumns);
    for (int c = 0; c < kScreenColumns; c++) {
        const uint8_t ch = cell[c * 2];
        const uint32_t bits = attrLooks_[cell[c * 2 + 1]];
        rowLooks_[c] = ch == 0 || ch == 0xFF || ch == kBlank ? kBlank | (bits & blankBits)
                       : (bits & 0xFF) == 1                  ? bits - 1 + ch
                                                             : bits;
    }
    if (options_.hyperlinks) markWebAddresses(rowLooks_);
    return rowLooks_;
}

// The look of a row's first cell to send, kUnknownLook where none is.
uint32_t Renderer::firstChange(int row, const uint32_t* want) {
    const uint32_t* shadow = shadowRow(row);
    for (int c = 0, width = rowWidth(); c < width; c++)
        if (want[c] != shadow[c]) return want[c];
    return kUnknownLook;
}

// A change to send in the style the terminal has now.
bool Renderer::changeInCurrentStyle(uint32_t look) const {
    if (look == kUnknownLook) return false;
    Style s = styleOf(look);
    if (isBlank(look)) s = blankStyle(s);
    return styleKnown_ && s == current_;
}

// One row brought up to date: its blank ends erased where that pays, then
// each changed cell, over blanks and unchanged cells the cheapest way.
void Renderer::drawRow(std::string& out, int row, const uint32_t* want) {
    const int width = rowWidth();
    uint32_t* shadow = shadowRow(row);
    COUNT_WORK(width);
    if (std::equal(want, want + width, shadow)) return; // a row the terminal shows as it is: one pass over it
    const int tail = eraseRowEnds(out, row, want);
    startFromRowAbove(out, row, want, tail);
    for (int c = 0; c < tail; c++) {
        if (want[c] == shadow[c] || eraseBlankRun(out, row, want, c, tail)) continue;
        if (want[c] & kLinked) {
            drawAddress(out, row, want, c);
            continue;
        }
        bridgeUnchanged(out, row, want, c);
        drawGlyphRun(out, row, want, c, tail);
    }
    if (tail < width) {
        moveTo(out, row, tail);
        setStyle(out, styleOf(want[tail]), true);
        out += "\x1b[K";
        for (int c = tail; c < width; c++) shadow[c] = want[c];
    }
}

// A frame's bytes are built in one buffer, kept from frame to frame: sized
// once for a full page (4 KiB with the allocator's header and the string's
// end), a frame then allocates nothing.
constexpr size_t kFrameReserve = 4096 - 32;

// Not inlined into the terminal host, which is built for size: the frame's
// work keeps this file's optimisation.
[[gnu::noinline]] const std::string& Renderer::render(const Frame& frame) {
    int shownRows = frame.rows < termRows_ ? frame.rows : termRows_;
    if (shownRows > kVideoRows) shownRows = kVideoRows; // no screen has more
    const int width = rowWidth();
    const size_t cells = size_t(shownRows) * kScreenColumns;
    cells_ = frame.cells;
    uint32_t attrLooks[256];
    for (int a = 0; a < 256; a++) attrLooks[a] = attrLook(uint8_t(a), frame.blink);
    attrLooks_ = attrLooks;

    std::string& out = out_;
    out.clear();
    if (out.capacity() < kFrameReserve) out.reserve(kFrameReserve);
    sgrIn_ = nullptr;
    if (options_.synchronized) out += "\x1b[?2026h";
    const size_t hideAt = out.size();
    if (cursorShown_) out += "\x1b[?25l"; // taken out again when nothing is drawn
    const size_t bodyAt = out.size();
    uint8_t drawn[kVideoRows]; // 1: drawn before the scrolls, 2: a scroll moves it
    memset(drawn, 0, size_t(shownRows));
    // The screen was laid out for another height: drawn anew, so that no
    // row of the old one stays below it.
    if (shadow_.size() != cells) valid_ = false;
    if (!valid_) {
        // The clear below leaves blanks in the default background, unless
        // a background is chosen for it.
        shadow_.assign(cells, options_.depth == ColourDepth::Mono ? kBlank : kBlank | kDefaultBg);
        // Home, then the rendition, then an erase from there to the end.
        out += regionTop_ >= 0 ? "\x1b[r" : "\x1b[H"; // resetting the region homes the cursor too
        regionTop_ = regionBottom_ = -1;
        curRow_ = curColumn_ = 0;
        resetStyle(out);
        if (options_.backgroundErase && termColumns_ == kScreenColumns && termRows_ == frame.rows) {
            // Clear in the background most blanks have: those cells are done.
            unsigned count[16] = {};
            for (int r = 0; r < shownRows; r++)
                for (uint32_t w : std::span(looksOf(r), kScreenColumns))
                    if (erasable(w)) count[bgOf(w)]++;
            unsigned best = 0;
            for (unsigned b = 1; b < 16; b++)
                if (count[b] > count[best]) best = b;
            uint32_t blankLook = kBlank | best << 12;
            if (count[best] > 0) {
                setStyle(out, styleOf(blankLook), true);
                shadow_.assign(cells, blankLook);
            }
        }
        out += "\x1b[J";
        valid_ = true;
    } else {
        // The frame's scrolls: the BIOS's, or else rows that moved all the
        // same (a page step redraws rows the terminal has).
        ScrollHint found{};
        const ScrollHint* scrolls = frame.hints;
        size_t scrollCount = frame.hintCount;
        // Where the moved-rows search runs it finds each row's first change
        // too, so that the rows drawn first are found without making their
        // looks again.
        uint32_t firstChanged[kVideoRows];
        const bool searched = scrollCount == 0 && width == kScreenColumns;
        if (searched && findMovedRows(shownRows, found, firstChanged)) {
            scrolls = &found;
            scrollCount = 1;
        }
        // Rows no scroll moves whose first change is in the style the
        // terminal has now go first, before a scroll or another row changes
        // it (the status row, in the key bar's colours from the frame before).
        for (size_t i = 0; i < scrollCount; i++) {
            if (!scrollApplies(scrolls[i], shownRows)) continue;
            for (int r = scrolls[i].top; r <= scrolls[i].bottom; r++) drawn[size_t(r)] = 2;
        }
        for (int r = 0; r < shownRows; r++)
            if (!drawn[size_t(r)] &&
                changeInCurrentStyle(searched ? firstChanged[r] : firstChange(r, looksOf(r)))) {
                drawRow(out, r, looksOf(r));
                drawn[size_t(r)] = 1;
            }
        for (size_t i = 0; i < scrollCount; i++) applyScroll(out, scrolls[i], shownRows);
    }
    for (int r = 0; r < shownRows; r++)
        if (drawn[size_t(r)] != 1) drawRow(out, r, looksOf(r));

    const bool showCursor = frame.cursorVisible && frame.cursorRow < shownRows && frame.cursorColumn < width;
    const int shape = frame.cursorBlock ? 1 : 3; // blinking block or underline, as a PC cursor blinks
    if (out.size() == bodyAt) {
        if (showCursor == cursorShown_ &&
            (!showCursor || (shape == cursorShape_ && curRow_ == frame.cursorRow && curColumn_ == frame.cursorColumn))) {
            out.clear();
            return out;
        }
        out.resize(hideAt); // the cursor may stay shown while nothing is drawn
    } else {
        cursorShown_ = false;
    }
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
