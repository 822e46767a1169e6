// The text's codes to UTF-8 through the glyph table the screen uses, in a
// buffer of its own, so that a long text costs little more than its copy.
#include "platform/common/text_out.h"

#include <bit>
#include <cstring>

#include "platform/common/glyphs.h"

namespace {

// A code's UTF-8 as the text gives it: the screen's glyph, but a line end
// for 13, 8 blanks for a Tab and the no-break space its own character.
const char* textGlyph(uint8_t code) {
    switch (code) {
    case 13: return "\n";
    case 9: return "        ";
    case 0xFF: return "\xC2\xA0";
    default: return glyphUtf8(code);
    }
}

struct Writer {
    Utf8Out out = nullptr;
    void* context = nullptr;
    bool failed = false;
    size_t used = 0;
    char buffer[64 * 1024];

    void flush() {
        if (used > 0 && !failed && !out(buffer, used, context)) failed = true;
        used = 0;
    }
};

void take(const uint8_t* codes, size_t n, void* context) {
    Writer& w = *static_cast<Writer*>(context);
    constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    for (size_t i = 0; i < n;) {
        if (w.used + 16 > sizeof w.buffer) w.flush();
        // Printable ASCII, most of a text, eight bytes at once: up to the
        // first byte below 0x20 or above 0x7E (the lowest flag is exact).
        if (i + 8 <= n) {
            uint64_t x;
            std::memcpy(&x, codes + i, 8);
            std::memcpy(w.buffer + w.used, &x, 8);
            uint64_t odd = (((x - 0x20 * kOnes) & ~x) | ((x + kOnes) | x)) & kHighs;
            size_t k = odd ? size_t(std::countr_zero(odd)) / 8 : 8;
            w.used += k;
            i += k;
            if (k == 8) continue;
        }
        uint8_t c = codes[i++];
        if (uint8_t(c - 0x20) < 0x5F) {
            w.buffer[w.used++] = char(c);
            continue;
        }
        for (const char* g = textGlyph(c); *g; g++) w.buffer[w.used++] = *g;
    }
}

} // namespace

bool writeTextUtf8(const DocumentText& text, Utf8Out out, void* context) {
    static Writer writer; // 64 KiB: kept off the stack
    writer.out = out;
    writer.context = context;
    writer.failed = false;
    writer.used = 0;
    if (text.runs) text.runs(take, &writer);
    writer.flush();
    return !writer.failed;
}

size_t windowTitle(const DocumentText& text, bool utf8, char* out, size_t room) {
    struct Title {
        char* out;
        size_t room, used;
        bool utf8;
    } title{out, room, 0, utf8};
    if (room == 0) return 0;
    if (text.title)
        text.title(
            [](const uint8_t* codes, size_t n, void* context) {
                Title& t = *static_cast<Title*>(context);
                for (size_t i = 0; i < n; i++) {
                    const uint8_t c = codes[i];
                    const char* g = c == 9 || c == ' ' || c == 0 || c == 0xFF ? " " : nullptr;
                    char one[2] = {t.utf8 ? '\0' : glyphAscii(c), 0};
                    if (!g) g = t.utf8 ? glyphUtf8(c) : one;
                    if (*g == ' ' && (t.used == 0 || t.out[t.used - 1] == ' ')) continue; // one blank, none first
                    size_t len = std::strlen(g);
                    if (t.used + len >= t.room) return; // cut whole glyphs only
                    std::memcpy(t.out + t.used, g, len);
                    t.used += len;
                }
            },
            &title);
    if (title.used > 0 && out[title.used - 1] == ' ') title.used--;
    out[title.used] = 0;
    return title.used;
}
