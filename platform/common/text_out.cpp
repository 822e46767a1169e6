// The text's codes to UTF-8 through the glyph strings the terminal is sent,
// in a buffer of its own, so that a long text costs little more than its
// copy.
#include "platform/common/text_out.h"

#include "platform/common/glyphs.h"

namespace {

constexpr size_t kLongestCode = 8; // a Tab's 8 blanks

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
    for (size_t i = 0; i < n; i++) {
        if (w.used + kLongestCode > sizeof w.buffer) w.flush();
        char* to = w.buffer + w.used;
        const uint8_t c = codes[i];
        if (c == 13) {
            *to = '\n';
            w.used++;
        } else if (c == 9) {
            for (size_t b = 0; b < kLongestCode; b++) to[b] = ' ';
            w.used += kLongestCode;
        } else if (c == 0xFF) {
            // The screen sends the no-break space as a plain blank; a text
            // keeps it what it is.
            to[0] = char(0xC2);
            to[1] = char(0xA0);
            w.used += 2;
        } else {
            for (const char* g = glyphUtf8(c); *g; g++) w.buffer[w.used++] = *g;
        }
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
