// The renderer: keeps a shadow of what the terminal shows and turns a PC
// screen (cells of video memory) into the bytes that bring the terminal up
// to date, sending only cells that changed, with few cursor moves and
// colour changes. BIOS window scrolls become scrolls of a terminal region.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

enum class ColourDepth : uint8_t {
    Mono,       // a monochrome adapter's looks: intense, underline, reverse, blink
    Ansi16,     // the 16 ANSI colours
    TrueColour, // the VGA palette's exact colours
};

struct RenderOptions {
    ColourDepth depth = ColourDepth::Ansi16;
    bool utf8 = true;
    bool backgroundErase = true; // erasing fills with the current background
    bool scrollErase = true;     // so do the rows a scroll brings in
    bool synchronized = false;   // the terminal holds a frame until it is whole (mode 2026)
    bool linuxConsole = false;   // no scroll-up/down sequences: line feed and reverse index
    bool repeat = false;         // REP (CSI n b) repeats the glyph before it
    bool hyperlinks = false;     // web addresses are sent as OSC 8 links
};

// One PC screen as the display shows it.
struct Frame {
    const uint8_t* cells = nullptr; // 80 cells of (character, attribute) per row
    int rows = 25;
    bool blink = true;              // attribute bit 7 blinks (else bright background)
    bool cursorVisible = false;
    int cursorRow = 0, cursorColumn = 0; // counted from 0
    bool cursorBlock = false;       // else an underline
    const ScrollHint* hints = nullptr;
    size_t hintCount = 0;
};

class Renderer {
public:
    explicit Renderer(RenderOptions options = {}) : options_(options) {}

    // The terminal's size; what it shows, and its cursor's shape, are then unknown.
    void resize(int rows, int columns);
    // The terminal answered that it supports synchronized output.
    void setSynchronized(bool on) { options_.synchronized = on; }

    // The bytes of one frame; empty when the terminal already shows it.
    // They stay valid until the next call.
    const std::string& render(const Frame& frame);

    // A cursor shape has been sent: the terminal's own must be given back.
    bool cursorShapeSent() const { return cursorShape_ >= 0; }

private:
    uint32_t attrLook(uint8_t attr, bool blink) const;
    struct Style {
        uint8_t fg = 0xFF, bg = 0xFF; // 0xFF: not known
        bool blink = false, bold = false, underline = false, reverse = false;
        bool operator==(const Style&) const = default;
    };
    Style styleOf(uint32_t look) const;
    Style blankStyle(Style want) const;
    void setStyle(std::string& out, Style want, bool blank);
    void setBlankOrGlyphStyle(std::string& out, const uint32_t* want, int c, int end);
    void resetStyle(std::string& out);
    void appendColour(std::string& out, bool background, uint8_t colour) const;
    struct Move {
        enum Kind : uint8_t { None, Return, Column, Feeds, Indexes, Position } kind;
        int cost;
    };
    Move planMove(int row, int column) const;
    void moveTo(std::string& out, int row, int column);
    void applyScroll(std::string& out, const ScrollHint& h, int shownRows);
    bool findMovedRows(int shownRows, ScrollHint& scroll, uint32_t* firstChanged);
    const uint32_t* looksOf(int row);
    uint32_t firstChange(int row, const uint32_t* want);
    bool changeInCurrentStyle(uint32_t look) const;
    uint32_t scrolledInFill() const;
    // The strategies of a row, in the order drawRow tries them.
    int closingBlanks(const uint32_t* want, int width) const;
    int eraseRowEnds(std::string& out, int row, const uint32_t* want);
    void startFromRowAbove(std::string& out, int row, const uint32_t* want, int tail);
    bool eraseBlankRun(std::string& out, int row, const uint32_t* want, int& c, int tail);
    void bridgeUnchanged(std::string& out, int row, const uint32_t* want, int c);
    void drawGlyphRun(std::string& out, int row, const uint32_t* want, int& c, int tail);
    void drawRow(std::string& out, int row, const uint32_t* want);
    void drawAddress(std::string& out, int row, const uint32_t* want, int& c); // web_addresses.cpp
    const char* glyph(uint32_t look) const;
    int rowWidth() const { return termColumns_ < kScreenColumns ? termColumns_ : kScreenColumns; }
    uint32_t* shadowRow(int row) { return &shadow_[size_t(row) * kScreenColumns]; }

    RenderOptions options_;
    // The frame being drawn, and its buffers, kept from frame to frame.
    const uint8_t* cells_ = nullptr;
    const uint32_t* attrLooks_ = nullptr; // each attribute's look in this frame (render's own table)
    uint32_t rowLooks_[kScreenColumns] = {}; // the looks one row needs
    std::string out_;
    const std::string* sgrIn_ = nullptr; // the buffer whose last bytes are an SGR
    size_t sgrEnd_ = 0;                  // where that SGR ends
    int termRows_ = 25, termColumns_ = 80;
    bool valid_ = false;
    std::vector<uint32_t> shadow_; // looks the terminal shows, row by row
    Style current_{};              // the terminal's SGR state
    bool styleKnown_ = false;
    int curRow_ = -1, curColumn_ = -1; // the terminal's cursor, -1 unknown
    int regionTop_ = -1, regionBottom_ = -1; // the scroll region left set, -1 none
    bool cursorShown_ = false;     // the terminal shows its cursor (the set-up hides it)
    int cursorShape_ = -1;         // the DECSCUSR shape sent, -1 none
    mutable char ascii_[2] = {};   // a glyph in ASCII, as glyph() gives it
};

// The look no cell has: marks a shadow cell whose contents are unknown.
constexpr uint32_t kUnknownLook = 0xFFFFFFFF;

// A look bit: the cell is part of a web address (web_addresses.cpp).
constexpr uint32_t kLinked = 1u << 21;
// `looks`: a row of 80 cells, each with its character in the low byte.
// Sets kLinked in the cells of every web address on it. Every character
// of an address is printable ASCII (0x21 to 0x7E, quotes and angle
// brackets left out): written into the terminal's stream inside OSC 8,
// none can end the sequence or start another.
void markWebAddresses(uint32_t* looks);
