// Web addresses on the screen, sent as OSC 8 hyperlinks to the terminals
// that show them: an address begins with http://, https:// or mailto: and
// runs over the characters a URL is written in, up to the first other one;
// a closing full stop, comma, colon, semicolon, bracket or mark is the
// sentence's, not the address's. Built for size, apart from the rest of the
// renderer, which is built for speed: an address on the screen is rare, and
// sent whole when it changes.
#include <cstring>

#include "platform/pc.h"
#include "platform/terminal/renderer.h"

namespace {

uint8_t charAt(const uint32_t* looks, int c) { return c < kScreenColumns ? uint8_t(looks[c]) : 0; }

// The length of `scheme` when the row holds it from column c, else 0.
int schemeAt(const uint32_t* looks, int c, const char* scheme) {
    int n = 0;
    while (scheme[n] && charAt(looks, c + n) == uint8_t(scheme[n])) n++;
    return scheme[n] ? 0 : n;
}

bool inAddress(uint8_t ch) { return ch > 0x20 && ch < 0x7F && !std::strchr("\"<>`", ch); }

} // namespace

[[gnu::noinline]] void markWebAddresses(uint32_t* looks) {
    for (int c = 0; c < kScreenColumns; c++) {
        const int scheme = schemeAt(looks, c, "http://") | schemeAt(looks, c, "https://") | schemeAt(looks, c, "mailto:");
        if (!scheme) continue;
        int end = c + scheme;
        while (inAddress(charAt(looks, end))) end++;
        while (end > c + scheme && std::strchr(".,:;!?')]", charAt(looks, end - 1))) end--;
        if (end == c + scheme) continue;
        while (c < end) looks[c++] |= kLinked;
    }
}

// A web address with a changed cell is sent whole, inside its link, which
// is closed after it: no other cell is ever written with the link open, and
// no other way of drawing writes a linked cell again (a bridge stops at one,
// and an address is longer than the few cells a row's start writes again).
[[gnu::noinline]] void Renderer::drawAddress(std::string& out, int row, const uint32_t* want, int& c) {
    uint32_t* shadow = shadowRow(row);
    int start = c, end = c;
    while (start > 0 && want[start - 1] & kLinked) start--;
    while (end < rowWidth() && want[end] & kLinked) end++;
    char text[kScreenColumns]; // printable ASCII only (renderer.h)
    for (int g = start; g < end; g++) text[g - start] = char(want[g]);
    moveTo(out, row, start);
    out.append("\x1b]8;;", 5).append(text, size_t(end - start)).append("\x1b\\", 2);
    for (int g = start; g < end; g++) {
        setStyle(out, styleOf(want[g]), false);
        out.append(text + (g - start), 1);
        shadow[g] = want[g];
    }
    out.append("\x1b]8;;\x1b\\", 7);
    curColumn_ = end < termColumns_ ? end : -1;
    c = end - 1;
}

