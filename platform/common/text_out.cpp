// The text's codes to UTF-8 through one table made at compile time, in a
// buffer of its own, so that a long text costs little more than its copy.
#include "platform/common/text_out.h"

#include "platform/cp437.h"

namespace {

struct Utf8Code {
    uint8_t length;
    char bytes[8]; // a Tab's 8 blanks are the longest
};

constexpr Utf8Code encode(int code) {
    Utf8Code u{};
    if (code == 13) {
        u.length = 1;
        u.bytes[0] = '\n';
        return u;
    }
    if (code == 9) {
        u.length = 8;
        for (char& b : u.bytes) b = ' ';
        return u;
    }
    char32_t cp = code == 0 ? U' ' : cp437::glyph(uint8_t(code));
    if (cp < 0x80) {
        u.length = 1;
        u.bytes[0] = char(cp);
    } else if (cp < 0x800) {
        u.length = 2;
        u.bytes[0] = char(0xC0 | (cp >> 6));
        u.bytes[1] = char(0x80 | (cp & 0x3F));
    } else {
        u.length = 3;
        u.bytes[0] = char(0xE0 | (cp >> 12));
        u.bytes[1] = char(0x80 | ((cp >> 6) & 0x3F));
        u.bytes[2] = char(0x80 | (cp & 0x3F));
    }
    return u;
}

struct Utf8Table {
    Utf8Code code[256];
};

constexpr Utf8Table makeTable() {
    Utf8Table t{};
    for (int c = 0; c < 256; c++) t.code[c] = encode(c);
    return t;
}

constexpr Utf8Table kTable = makeTable();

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
        const Utf8Code& u = kTable.code[codes[i]];
        if (w.used + sizeof u.bytes > sizeof w.buffer) w.flush();
        for (uint8_t b = 0; b < u.length; b++) w.buffer[w.used + b] = u.bytes[b];
        w.used += u.length;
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
