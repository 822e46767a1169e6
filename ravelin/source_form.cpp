#include "ravelin/source_form.h"


#include "document/control_codes.h"
#include "platform/cp437.h"
#include "ravelin/text_out.h"

namespace {

struct Token {
    const char* name;
    uint8_t code;
};
constexpr Token tokens[] = {
    {"b", BoldOn},       {"/b", BoldOff},      {"u", UnderlineOn}, {"/u", UnderlineOff},
    {"i", ItalicOn},     {"/i", ItalicOff},    {"link", LinkMark},
};
constexpr char kTokenOpen = '{';
constexpr char kTokenClose = '}';
constexpr size_t kLongestToken = 6; // "{link}"

bool isRecordControl(uint8_t code) {
    return code == LineEnd || code == Tab || code == LinkMark || isStyleCode(code);
}

std::string hex(unsigned value, int digits) {
    return hexDigits(value, digits);
}

std::string utf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

// Decodes one UTF-8 character at s[i]; returns its length, or 0 when the
// bytes there are no well-formed UTF-8.
size_t decodeUtf8(const std::string& s, size_t i, char32_t& cp) {
    uint8_t b0 = uint8_t(s[i]);
    size_t n;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        n = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; k++) {
        uint8_t b = uint8_t(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// The final line end when missing, then the trailing blank; and the header
// line must have a line end of its own in the source.
void finish(DocumentText& t, bool sawLineEnd, SourcePlace end, const std::string& file,
            Diagnostics& out) {
    if (!t.bytes.empty() && isHeaderFlag(uint8_t(t.bytes[0])) && !sawLineEnd) {
        out.push_back(Diagnostic{file, end.line, end.column, false,
                                 "the header line has no line end"});
    }
    if (t.bytes.empty() || uint8_t(t.bytes.back()) != LineEnd) {
        t.bytes += char(LineEnd);
        t.places.push_back(end);
    }
    t.bytes += ' ';
    t.places.push_back(end);
}

} // namespace

DocumentText readReadableSource(const std::string& source, const std::string& file, Diagnostics& out) {
    DocumentText t;
    SourcePlace p;
    bool sawLineEnd = false;
    auto refuse = [&](std::string message) {
        out.push_back(Diagnostic{file, p.line, p.column, false, std::move(message)});
    };
    auto put = [&](uint8_t code) {
        t.bytes += char(code);
        t.places.push_back(p);
    };

    size_t i = 0;
    while (i < source.size()) {
        char ch = source[i];
        if (ch == '\n' || (ch == '\r' && i + 1 < source.size() && source[i + 1] == '\n')) {
            put(LineEnd);
            sawLineEnd = true;
            i += ch == '\r' ? 2 : 1;
            p.line++;
            p.column = 1;
            continue;
        }
        if (ch == '\t') {
            put(Tab);
            i++;
            p.column++;
            continue;
        }
        if (ch == kTokenOpen) {
            if (i + 1 < source.size() && source[i + 1] == kTokenOpen) {
                put(uint8_t(kTokenOpen));
                i += 2;
                p.column += 2;
                continue;
            }
            size_t close = source.find(kTokenClose, i + 1);
            const Token* found = nullptr;
            if (close != std::string::npos && close - i < kLongestToken) {
                std::string name = source.substr(i + 1, close - i - 1);
                for (const Token& tok : tokens)
                    if (name == tok.name) found = &tok;
            }
            if (!found) {
                refuse("malformed token: a \"{\" starts one of {b} {/b} {u} {/u} {i} {/i} {link}, "
                       "and \"{{\" writes a \"{\"");
                i++;
                p.column++;
                continue;
            }
            put(found->code);
            p.column += int(close - i + 1);
            i = close + 1;
            continue;
        }
        char32_t cp;
        size_t n = decodeUtf8(source, i, cp);
        if (n == 0) {
            refuse("this byte is no part of a UTF-8 character (0x" + hex(uint8_t(ch), 2) + ")");
            i++;
            p.column++;
            continue;
        }
        int code = cp437::code(cp);
        if (code < 0) {
            refuse("the character U+" + hex(unsigned(cp), 4) + " has no CP437 form");
        } else if (isRecordControl(uint8_t(code))) {
            refuse("the character U+" + hex(unsigned(cp), 4) + " is the glyph of code 0x" +
                   hex(unsigned(code), 2) + ", a control code of the record: the text cannot show it");
        } else {
            put(uint8_t(code));
        }
        i += n;
        p.column++;
    }
    finish(t, sawLineEnd, p, file, out);
    return t;
}

DocumentText readRawSource(const std::string& source, const std::string& file, Diagnostics& out) {
    DocumentText t;
    SourcePlace p;
    bool sawLineEnd = false;
    for (size_t i = 0; i < source.size(); i++) {
        char ch = source[i];
        if (ch == '\r' || ch == '\n') {
            t.bytes += char(LineEnd);
            t.places.push_back(p);
            if (ch == '\r' && i + 1 < source.size() && source[i + 1] == '\n') i++;
            sawLineEnd = true;
            p.line++;
            p.column = 1;
            continue;
        }
        t.bytes += ch;
        t.places.push_back(p);
        p.column++;
    }
    finish(t, sawLineEnd, p, file, out);
    return t;
}

std::string writeReadableSource(const std::string& text) {
    std::string s;
    size_t end = text.empty() ? 0 : text.size() - 1; // the trailing blank is implied
    for (size_t i = 0; i < end; i++) {
        uint8_t ch = uint8_t(text[i]);
        if (ch == LineEnd) {
            s += '\n';
        } else if (ch == Tab) {
            s += '\t';
        } else if (ch == uint8_t(kTokenOpen)) {
            s += "{{";
        } else if (isRecordControl(ch)) {
            for (const Token& tok : tokens)
                if (tok.code == ch) s += std::string("{") + tok.name + "}";
        } else {
            s += utf8(cp437::glyph(ch));
        }
    }
    return s;
}
