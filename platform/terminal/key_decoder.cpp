// The decoder: a small grammar over the ECMA-48 byte classes (parameters
// 0x30-0x3F, intermediates 0x20-0x2F, finals 0x40-0x7E), then a look-up of
// (introducer, first number, final) in the key table.
#include "platform/terminal/key_decoder.h"

#include "platform/common/glyphs.h"
#include "platform/common/key_table.h"
#include "platform/common/keyboard_scans.h"

namespace {

constexpr size_t kMaxSequence = 4096; // an unfinished sequence this long is noise
const char kPasteEnd[] = "\x1b[201~";
constexpr size_t kPasteEndLength = sizeof kPasteEnd - 1;

TermEvent keyEvent(uint16_t word, bool pasted = false) {
    TermEvent e;
    e.kind = TermEvent::Kind::Key;
    e.word = word;
    e.pasted = pasted;
    return e;
}

// Parameters of a CSI or SS3 sequence: up to three numbers, -1 when absent.
struct Params {
    int n[3] = {-1, -1, -1};
    int count = 0;
    char privateMark = 0; // '<', '=', '>' or '?' before the numbers
};

Params readParams(const std::string& b, size_t from, size_t to) {
    Params p;
    size_t i = from;
    if (i < to && b[i] >= 0x3C && b[i] <= 0x3F) p.privateMark = b[i++];
    int field = 0;
    bool sub = false; // after ':' within a field: sub-parameters are ignored
    for (; i < to; i++) {
        char c = b[i];
        if (c == ';') {
            field++;
            sub = false;
        } else if (c == ':') {
            sub = true;
        } else if (c >= '0' && c <= '9' && !sub && field < 3) {
            int& v = p.n[field];
            if (v < 0) v = 0;
            if (v < 100000) v = v * 10 + (c - '0');
        }
    }
    p.count = field + 1;
    return p;
}

// A number of a terminal's answer as the event holds it; 0 when absent or
// too large for it (so that no large number reads as a small one).
uint16_t answerNumber(int n) { return n < 0 || n > 0xFFFF ? 0 : uint16_t(n); }

// A modifier parameter (1 + bits) as Shift, Alt, Ctrl and Meta; 0 when
// absent or out of range. Caps Lock and Num Lock (64, 128: the kitty
// keyboard protocol reports them) change no key.
uint8_t modsOf(int parameter) { return parameter >= 1 && parameter <= 256 ? uint8_t((parameter - 1) & 15) : 0; }

// The keypad's keys in the kitty keyboard protocol, from 57399 on: the
// characters of KP_0..KP_SEPARATOR, then the CSI number and final of
// KP_LEFT..KP_DELETE: what the same keys send without the protocol.
constexpr int kKeypadFirst = 57399, kKeypadTexts = 18;
constexpr char kKeypadText[] = "0123456789./*-+\r=,";
constexpr char kKeypadMoves[] = "1D1C1A1B5~6~1H1F2~3~";

// The byte a key with Ctrl types: a letter or one of @[\]^_ its control
// byte, ? Delete, Space NUL; any other key itself.
int controlByte(int cp) {
    if (((cp | 0x20) >= 'a' && (cp | 0x20) <= 'z') || (cp >= '@' && cp <= '_')) return cp & 0x1F;
    return cp == '?' ? 0x7F : cp == ' ' ? 0 : cp;
}

// Length of the UTF-8 form led by `lead`, 0 when it cannot lead one. C0,
// C1 and F5..F7 lead only forms that are no character (over-long, beyond
// U+10FFFF), read whole so that none of their bytes counts on its own.
size_t utf8Length(uint8_t lead) {
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    return 0;
}

// A decoded form is a character: the shortest form of its code point, not
// a surrogate, at most U+10FFFF.
bool utf8Character(uint32_t cp, size_t length) {
    constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    return cp >= kLeast[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

} // namespace

void KeyDecoder::feed(const char* bytes, size_t n) {
    if (pos_ > 0 && pos_ == buf_.size()) {
        buf_.clear();
        pos_ = 0;
    } else if (pos_ > 4096) {
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    buf_.append(bytes, n);
}

bool KeyDecoder::next(TermEvent& out, bool expired) {
    while (pos_ < buf_.size()) {
        Parsed p = paste_ ? parsePasted(pos_) : parseAt(pos_);
        if (p.step == Step::Incomplete) {
            if (!expired) return false;
            if (!paste_ && buf_.size() - pos_ == 1 && buf_[pos_] == char(keyChar::Esc)) {
                pos_++;
                out = keyEvent(keys::Esc);
                return true;
            }
            // An unfinished sequence that will not be finished: drop it.
            // In a paste only the bytes that looked like its end go.
            pos_ = paste_ ? pos_ + 1 : buf_.size();
            continue;
        }
        pos_ += p.length;
        if (p.step != Step::Event) {
            if (p.step != Step::Skip) paste_ = p.step == Step::PasteStart;
            continue;
        }
        out = p.event;
        return true;
    }
    return false;
}

void KeyDecoder::endPaste() {
    if (!paste_) return;
    paste_ = false;
    pos_ = buf_.size();
}

KeyDecoder::Parsed KeyDecoder::parseAt(size_t at) const {
    auto b = uint8_t(buf_[at]);
    if (b == keyChar::Esc) return parseEscape(at);
    if (b >= 0x80) {
        // An 8-bit meta digit (Alt-0..Alt-9 as 0xB0..0xB9) that a program in
        // between (GNU screen) passed on UTF-8 encoded: C2 B0..C2 B9. Typed
        // rather than pasted, these are the Alt-digits, not "°" or "²".
        if (utf8_ && b == 0xC2 && at + 1 < buf_.size()) {
            auto next = uint8_t(buf_[at + 1]);
            if (next >= 0xB0 && next <= 0xB9) return {Step::Event, 2, keyEvent(altKey(uint8_t(next & 0x7F)))};
        }
        return parseHigh(at);
    }
    return controlKey(b);
}

KeyDecoder::Parsed KeyDecoder::parseEscape(size_t at) const {
    if (at + 1 >= buf_.size()) return {Step::Incomplete, 0, {}};
    auto c = uint8_t(buf_[at + 1]);
    if (c == '[') return parseCsi(at);
    if (c == 'O') return parseSs3(at);
    if (c == keyChar::Esc) return {Step::Event, 1, keyEvent(keys::Esc)}; // Esc, then what follows
    if (c == 9) return {Step::Event, 2, keyEvent(extendedKeyWord(PcKey::BackTab, PcShift::None))}; // Linux
    // Meta sent as an Esc prefix: Alt-Backspace and Alt-Enter are the PC's
    // own Alt forms of those keys.
    if (c == 0x7F || c == 8) return {Step::Event, 2, keyEvent(keyWord(scan::Backspace, 0))};
    if (c == 13 || c == 10) return {Step::Event, 2, keyEvent(keyWord(scan::Enter, 0))};
    if (c >= 0x20 && c < 0x7F) {
        uint16_t word = altKey(c);
        return word ? Parsed{Step::Event, 2, keyEvent(word)} : Parsed{Step::Skip, 2, {}};
    }
    if (c >= 0x80) {
        // Alt with a character beyond ASCII: the PC has no such key. The
        // character goes with its Esc, so neither is a key on its own.
        Parsed high = parseHigh(at + 1);
        if (high.step == Step::Incomplete) return high;
        return {Step::Skip, 1 + high.length, {}};
    }
    // Esc and another control byte: the Esc key, then that byte on its own.
    return {Step::Event, 1, keyEvent(keys::Esc)};
}

KeyDecoder::Parsed KeyDecoder::parseCsi(size_t at) const {
    size_t i = at + 2;
    size_t end = buf_.size();
    if (i >= end) return {Step::Incomplete, 0, {}};
    if (buf_[i] == '[') { // the Linux console's F1..F5: CSI [ A..E
        if (i + 1 >= end) return {Step::Incomplete, 0, {}};
        auto f = uint8_t(buf_[i + 1]);
        if (f < 0x40 || f > 0x7E) return {Step::Skip, 3, {}};
        uint16_t word = sequenceKey('L', 1, char(f), 0);
        return word ? Parsed{Step::Event, 4, keyEvent(word)} : Parsed{Step::Skip, 4, {}};
    }
    size_t paramsStart = i;
    bool privateForm = buf_[i] >= 0x3C && buf_[i] <= 0x3F;
    size_t interStart = 0;
    for (;; i++) {
        if (i >= end) return i - at > kMaxSequence ? Parsed{Step::Skip, i - at, {}} : Parsed{Step::Incomplete, 0, {}};
        auto c = uint8_t(buf_[i]);
        // rxvt's Shift forms end in '$', which is otherwise an intermediate.
        if (c == '$' && !privateForm && !interStart) break;
        if (c >= 0x30 && c <= 0x3F && !interStart) continue;
        if (c >= 0x20 && c <= 0x2F) {
            if (!interStart) interStart = i;
            continue;
        }
        if (c >= 0x40 && c <= 0x7E) break;
        // A byte that no sequence holds: what came before is dropped and the
        // byte is read again on its own (an Esc starts a new sequence).
        return {Step::Skip, i - at, {}};
    }
    char final = buf_[i];
    size_t length = i + 1 - at;
    Params p = readParams(buf_, paramsStart, interStart ? interStart : i);
    Parsed skip{Step::Skip, length, {}};
    if (p.privateMark) {
        // A DEC private mode report: CSI ? mode ; value $ y.
        if (p.privateMark == '?' && final == 'y' && interStart && buf_[interStart] == '$') {
            TermEvent e;
            e.kind = TermEvent::Kind::ModeReport;
            e.mode = answerNumber(p.n[0]);
            e.value = answerNumber(p.n[1]);
            return {Step::Event, length, e};
        }
        // The device attributes answer, CSI ? ... c: the terminal has
        // answered every question asked before it. The keyboard
        // enhancement flags in force, CSI ? flags u: it has the kitty
        // keyboard protocol.
        if (p.privateMark == '?' && (final == 'c' || final == 'u') && !interStart) {
            TermEvent e;
            e.kind = final == 'c' ? TermEvent::Kind::Attributes : TermEvent::Kind::KeyboardFlags;
            e.value = answerNumber(p.n[0]);
            return {Step::Event, length, e};
        }
        return skip; // other answers
    }
    if (interStart) return skip;
    if (final == '~' && (p.n[0] == 200 || p.n[0] == 201))
        return {p.n[0] == 200 ? Step::PasteStart : Step::PasteEnd, length};
    uint8_t mods = modsOf(p.n[1]);
    int number = p.n[0] < 0 ? 1 : p.n[0];
    char lookupFinal = final;
    // A key as its Unicode code point: the kitty keyboard protocol (which
    // the program asks for where the terminal has it) and xterm's
    // modifyOtherKeys. Each is the key its legacy form is.
    if (final == 'u' || (final == '~' && number == 27 && p.n[2] >= 0)) {
        int cp = final == 'u' ? number : p.n[2];
        int keypad = cp - kKeypadFirst;
        if (keypad >= kKeypadTexts && keypad < kKeypadTexts + int(sizeof kKeypadMoves / 2)) {
            number = kKeypadMoves[2 * (keypad - kKeypadTexts)] - '0';
            lookupFinal = kKeypadMoves[2 * (keypad - kKeypadTexts) + 1];
        } else {
            return codePoint(keypad >= 0 && keypad < kKeypadTexts ? kKeypadText[keypad] : cp, mods, length);
        }
    }
    if (final == '^' || final == '@') { // rxvt: Ctrl, Ctrl-Shift
        mods |= kModCtrl;
        lookupFinal = '~';
    } else if (final == '$') {          // rxvt: Shift
        mods |= kModShift;
        lookupFinal = '~';
    }
    uint16_t word = sequenceKey('[', number, lookupFinal, mods);
    return word ? Parsed{Step::Event, length, keyEvent(word)} : skip;
}

// Tab with Shift or Alt is Shift-Tab (as CSI Z and Esc Tab are), Alt with
// Enter or Backspace the PC's Alt forms (as after an Esc), Alt and Shift
// with a digit or a sign nothing (its shifted sign has no Alt key), Ctrl
// with a key the byte it types: Ctrl-C Ctrl-Break, Ctrl-Z the suspend.
KeyDecoder::Parsed KeyDecoder::codePoint(int cp, uint8_t mods, size_t length) const {
    Parsed none{Step::Skip, length, {}};
    const bool alt = mods & (kModAlt | kModMeta);
    if (cp == 9 && (mods & (kModShift | kModAlt)))
        return {Step::Event, length, keyEvent(extendedKeyWord(PcKey::BackTab, PcShift::None))};
    if (alt && (cp == 13 || cp == 127 || cp == 8))
        return {Step::Event, length, keyEvent(keyWord(cp == 13 ? scan::Enter : scan::Backspace, 0))};
    if (cp == 27 || cp == 13 || cp == 9 || cp == 127 || cp == 8)
        return {Step::Event, length, keyEvent(charKey(uint8_t(cp)))};
    if (cp < 0x20 || cp > 0x7E) return none;
    if (alt) {
        uint16_t word = (mods & kModShift) && unsigned((cp | 0x20) - 'a') > 25 ? 0 : altKey(uint8_t(cp));
        return word ? Parsed{Step::Event, length, keyEvent(word)} : none;
    }
    Parsed p = controlKey(uint8_t(mods & kModCtrl ? controlByte(cp) : cp));
    p.length = length;
    return p;
}

// One byte below 0x80 but Esc, typed on its own.
KeyDecoder::Parsed KeyDecoder::controlKey(uint8_t b) const {
    if (b == 3) return {Step::Event, 1, TermEvent{TermEvent::Kind::Break}};
    if (b == 0x1A) return {Step::Event, 1, TermEvent{TermEvent::Kind::Suspend}};
    if (b == 0) return {Step::Skip, 1, {}};
    // The wheel as Ctrl-E and Ctrl-Y, from a terminal known to send them so.
    if (wheelControls_ && (b == 5 || b == 0x19))
        return {Step::Event, 1, keyEvent(extendedKeyWord(b == 5 ? PcKey::Down : PcKey::Up, PcShift::None))};
    return {Step::Event, 1, keyEvent(charKey(b))};
}

KeyDecoder::Parsed KeyDecoder::parseSs3(size_t at) const {
    size_t i = at + 2;
    size_t end = buf_.size();
    for (;; i++) {
        if (i >= end) return i - at > kMaxSequence ? Parsed{Step::Skip, i - at, {}} : Parsed{Step::Incomplete, 0, {}};
        auto c = uint8_t(buf_[i]);
        if ((c >= '0' && c <= '9') || c == ';') continue;
        if (c >= 0x40 && c <= 0x7E) break;
        return {Step::Skip, i - at, {}};
    }
    size_t length = i + 1 - at;
    Params p = readParams(buf_, at + 2, i);
    // SS3 m P (older VTE) and SS3 1;m P both carry the modifier.
    uint8_t mods = p.count >= 2 ? modsOf(p.n[1]) : modsOf(p.n[0]);
    uint16_t word = sequenceKey('O', 1, buf_[i], mods);
    return word ? Parsed{Step::Event, length, keyEvent(word)} : Parsed{Step::Skip, length, {}};
}

KeyDecoder::Parsed KeyDecoder::parseHigh(size_t at) const {
    auto lead = uint8_t(buf_[at]);
    if (utf8_) {
        size_t n = utf8Length(lead);
        if (n == 0) {
            // Not UTF-8: an 8-bit meta digit (Alt-0..Alt-9 with eightBitMeta), else noise.
            if (lead >= 0xB0 && lead <= 0xB9) return {Step::Event, 1, keyEvent(altKey(uint8_t(lead & 0x7F)))};
            return {Step::Skip, 1, {}};
        }
        uint32_t cp = lead & (0x7F >> n);
        for (size_t k = 1; k < n; k++) {
            if (at + k >= buf_.size()) return {Step::Incomplete, 0, {}};
            auto c = uint8_t(buf_[at + k]);
            if ((c & 0xC0) != 0x80) return {Step::Skip, k, {}}; // broken: drop what came
            cp = cp << 6 | (c & 0x3F);
        }
        if (!utf8Character(cp, n)) return {Step::Skip, n, {}};
        int code = cp437FromUnicode(cp);
        return {Step::Event, n, keyEvent(code < 0 ? kUnmappedKey : charKey(uint8_t(code)))};
    }
    // Not a UTF-8 terminal: a high byte is an ASCII key with the meta bit.
    if (lead >= 0xA0) {
        uint16_t word = altKey(uint8_t(lead & 0x7F));
        return word ? Parsed{Step::Event, 1, keyEvent(word)} : Parsed{Step::Skip, 1, {}};
    }
    return {Step::Skip, 1, {}};
}

// Inside a bracketed paste: characters are keys marked as pasted; controls
// are dropped; the paste ends at CSI 201 ~.
KeyDecoder::Parsed KeyDecoder::parsePasted(size_t at) const {
    auto b = uint8_t(buf_[at]);
    if (b == keyChar::Esc) {
        size_t have = buf_.size() - at;
        size_t n = have < kPasteEndLength ? have : kPasteEndLength;
        if (buf_.compare(at, n, kPasteEnd, n) != 0) return {Step::Skip, 1, {}};
        if (n < kPasteEndLength) return {Step::Incomplete, 0, {}};
        return {Step::PasteEnd, kPasteEndLength, {}};
    }
    if (b < 0x20 || b == 0x7F) return {Step::Skip, 1, {}};
    if (b < 0x80) return {Step::Event, 1, keyEvent(charKey(b), true)};
    Parsed p = parseHigh(at);
    if (p.step == Step::Event) {
        if (p.event.word == kUnmappedKey || (p.event.word & 0xFF) == 0) return {Step::Skip, p.length, {}};
        p.event.pasted = true;
    }
    return p;
}
