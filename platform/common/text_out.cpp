// The text's codes to UTF-8 through the glyph table the screen uses, in a
// buffer of its own, so that a long text costs little more than its copy.
#include "platform/common/text_out.h"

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
    for (size_t i = 0; i < n; i++) {
        if (w.used + 8 > sizeof w.buffer) w.flush();
        for (const char* g = textGlyph(codes[i]); *g; g++) w.buffer[w.used++] = *g;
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

std::string windowTitle(const DocumentText& text, bool utf8) {
    struct Title {
        std::string s;
        bool utf8;
    } title{{}, utf8};
    if (text.title)
        text.title(
            [](const uint8_t* codes, size_t n, void* context) {
                Title& t = *static_cast<Title*>(context);
                for (size_t i = 0; i < n; i++) {
                    bool blank = codes[i] == 9 || codes[i] == ' ' || codes[i] == 0 || codes[i] == 0xFF;
                    if (blank) {
                        if (!t.s.empty() && t.s.back() != ' ') t.s += ' ';
                    } else if (t.utf8) {
                        t.s += glyphUtf8(codes[i]);
                    } else {
                        t.s += glyphAscii(codes[i]);
                    }
                }
            },
            &title);
    if (!title.s.empty() && title.s.back() == ' ') title.s.pop_back();
    return title.s;
}
