#include "document/plain_text.h"

#include <bit>
#include <cstring>

#include "document/control_codes.h"

bool textOutAllowed(const uint8_t* text, size_t textLength) {
    return textLength >= 2 && text[0] == HeaderPrintFile;
}

namespace {

// Where the header line's LineEnd is (or would be), from 0; 0 without a header.
size_t headerEnd(const uint8_t* text, size_t last) {
    if (!isHeaderFlag(text[0])) return 0;
    size_t close = 1;
    while (close < last && text[close] != LineEnd) close++;
    return close;
}

} // namespace

void titleRuns(const uint8_t* text, size_t textLength, PlainTextRun run, void* context) {
    if (textLength < 2) return;
    size_t close = headerEnd(text, textLength - 2);
    if (close > 1) run(text + 1, close - 1, context);
}

// The bounds are those of the screen: the title is what drawTitle draws,
// the body what drawLine draws, up to the last position but one; the last
// line ends there, with or without its LineEnd.
void plainTextRuns(const uint8_t* text, size_t textLength, PlainTextRun run, void* context) {
    static const uint8_t kLineEnd = LineEnd;
    if (textLength < 2) return;
    const size_t last = textLength - 2; // the last position drawing considers, from 0
    size_t at = 0;
    if (size_t close = headerEnd(text, last)) {
        titleRuns(text, textLength, run, context);
        run(&kLineEnd, 1, context);
        at = close + 1;
    }
    if (at > last) return; // no body
    // The codes left out: the style codes and LinkMark, one bit each.
    constexpr uint32_t kLeftOut = 1u << UnderlineOn | 1u << UnderlineOff | 1u << BoldOff | 1u << BoldOn |
                                  1u << ItalicOn | 1u << ItalicOff | 1u << LinkMark;
    constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    size_t from = at;
    while (at < last) {
        // Eight bytes at once, to the first that is as low as a code left out
        // (the lowest flag of the test is exact).
        if (at + 8 <= last) {
            uint64_t x;
            std::memcpy(&x, text + at, 8);
            uint64_t low = (x - (ItalicOff + 1) * kOnes) & ~x & kHighs;
            if (!low) {
                at += 8;
                continue;
            }
            at += size_t(std::countr_zero(low)) / 8;
        }
        uint8_t ch = text[at];
        if (ch < 32 && (kLeftOut >> ch & 1)) {
            if (at > from) run(text + from, at - from, context);
            at++;
            if (ch == LinkMark)
                while (at < last && isDigit(text[at])) at++;
            from = at;
        } else {
            at++;
        }
    }
    if (at > from) run(text + from, at - from, context);
    run(&kLineEnd, 1, context);
}
