// The terminal's input bytes as PC keys: one table of the key sequences the
// terminal families send and one decoder over it. The decoder is fed bytes
// as they arrive, in any split, and gives events: BIOS key words (scan code
// * 256 + character), Ctrl-C as Ctrl-Break, Ctrl-Z as suspend, and the
// terminal's answers to mode queries, to the keyboard enhancement question
// and to the device attributes question. Keys sent in the kitty keyboard
// protocol's disambiguated form are the keys their legacy forms are.
// Unknown or broken sequences are consumed whole and give nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Eight bytes, so that the decoder's steps go back in registers.
struct TermEvent {
    enum class Kind : uint8_t { Key, Break, Suspend, ModeReport, Attributes, KeyboardFlags };
    Kind kind = Kind::Key;
    bool pasted = false;   // Key: part of a bracketed paste
    uint16_t word = 0;     // Key: the BIOS key word
    uint16_t mode = 0;     // ModeReport: the DEC private mode asked about
    uint16_t value = 0;    // ModeReport: 0 unknown, 1 set, 2 reset, 3/4 permanent;
                           // KeyboardFlags: the enhancement flags in force
};

// The key word given for a typed character the PC character set lacks: an
// extended key whose scan code no key table uses.
constexpr uint16_t kUnmappedKey = 0xFF00;

class KeyDecoder {
public:
    // `wheelControls`: Ctrl-E and Ctrl-Y are the wheel's Down and Up (st).
    explicit KeyDecoder(bool utf8 = true, bool wheelControls = false) : utf8_(utf8), wheelControls_(wheelControls) {}

    void feed(const char* bytes, size_t n);
    void feed(const std::string& s) { feed(s.data(), s.size()); }

    // Takes the next event from the bytes fed so far. False when none is
    // complete. With `expired` (no byte came within the Esc wait), bytes
    // that could still begin a longer sequence are settled as they stand:
    // a lone Esc is the Esc key, an unfinished sequence is dropped.
    bool next(TermEvent& out, bool expired = false);

    // Bytes are held that may be the start of a longer sequence.
    bool waitingForMore() const { return pos_ < buf_.size(); }
    // What is held is one Esc, which may be the Esc key: the short wait.
    // Anything longer is a sequence or a character begun: the long one.
    bool holdsLoneEsc() const { return buf_.size() - pos_ == 1 && buf_[pos_] == '\x1b'; }
    bool inPaste() const { return paste_; }
    // Ends a bracketed paste whose closing sequence never came (the host
    // calls it after a quiet time), dropping what was held of that
    // sequence: keys are keys again.
    void endPaste();

private:
    // PasteStart and PasteEnd are skips that begin and end a bracketed paste.
    enum class Step : uint8_t { Event, Skip, Incomplete, PasteStart, PasteEnd };
    struct Parsed {
        Parsed(Step s, size_t n, TermEvent e = {}) : step(s), length(uint32_t(n)), event(e) {}
        Step step;
        uint32_t length; // a sequence is at most a few kilobytes long
        TermEvent event;
    };
    Parsed parseAt(size_t at) const;
    Parsed parseEscape(size_t at) const;
    Parsed parseCsi(size_t at) const;
    Parsed parseSs3(size_t at) const;
    Parsed parseHigh(size_t at) const;
    Parsed parsePasted(size_t at) const;
    Parsed codePoint(int cp, uint8_t mods, size_t length) const;
    Parsed controlKey(uint8_t b) const;

    bool utf8_;
    bool wheelControls_;
    bool paste_ = false;
    std::string buf_;
    size_t pos_ = 0;
};
