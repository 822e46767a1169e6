#include "ravelin/page_text.h"

#include <cstdint>

#include "document/control_codes.h"
#include "platform/cp437.h"
#include "ravelin/text_out.h"

namespace {

// The bytes the program considers: the trailing blank after the last line
// end is the record's, not the document's.
size_t textEnd(const std::string& text) {
    return !text.empty() && text.back() == ' ' && text.size() >= 2 && uint8_t(text[text.size() - 2]) == LineEnd
               ? text.size() - 1
               : text.size();
}

bool hasHeader(const std::string& text) { return !text.empty() && isHeaderFlag(uint8_t(text[0])); }

// The code point of the UTF-8 sequence at s[i], and its length in n; a
// byte that starts no whole sequence stands for U+FFFD on its own.
uint32_t codePointAt(const std::string& s, size_t i, size_t& n) {
    uint8_t lead = uint8_t(s[i]);
    n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    uint32_t cp = n == 4 ? lead & 0x07u : n == 3 ? lead & 0x0Fu : lead & 0x1Fu;
    if (n == 1 || lead > 0xF4 || i + n > s.size()) {
        n = 1;
        return 0xFFFD;
    }
    for (size_t k = 1; k < n; k++) {
        uint8_t next = uint8_t(s[i + k]);
        if ((next & 0xC0) != 0x80) {
            n = 1;
            return 0xFFFD;
        }
        cp = cp << 6 | (next & 0x3Fu);
    }
    return cp;
}

// Text as an element's content in the page: the three characters with a
// meaning of their own as references, and every character beyond ASCII as
// its numeric reference. The page stays ASCII throughout, so the browser
// reads all of it, its script and its WebAssembly above all, as 8-bit text:
// one character beyond ASCII anywhere makes the whole page slower to read.
std::string htmlText(const std::string& s) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (uint8_t(c) < 0x80) {
            if (c == '&') out += "&amp;";
            else if (c == '<') out += "&lt;";
            else if (c == '>') out += "&gt;";
            else out += c;
            i++;
            continue;
        }
        size_t n;
        uint32_t cp = codePointAt(s, i, n);
        i += n;
        out += "&#x";
        int shift = 20;
        while (shift > 0 && !(cp >> shift)) shift -= 4;
        for (; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
        out += ';';
    }
    return out;
}

void replaceBetween(std::string& page, const char* start, const char* end, const std::string& content) {
    size_t at = page.find(start);
    if (at == std::string::npos) return;
    at += std::char_traits<char>::length(start);
    size_t stop = page.find(end, at);
    if (stop == std::string::npos) return;
    page.replace(at, stop - at, content);
}

} // namespace

std::string pageTitle(const std::string& text) {
    std::string title;
    if (!hasHeader(text)) return title;
    bool blank = false;
    for (size_t i = 1; i < textEnd(text) && uint8_t(text[i]) != LineEnd; i++) {
        uint8_t ch = uint8_t(text[i]);
        if (ch == ' ' || ch == Tab || ch == 0 || ch == 0xFF) {
            blank = !title.empty();
            continue;
        }
        if (blank) title += ' ';
        blank = false;
        appendUtf8(title, cp437::glyph(ch));
    }
    return title;
}

std::string pageText(const std::string& text) {
    std::string out;
    if (text.empty() || uint8_t(text[0]) != HeaderPrintFile) return out;
    size_t end = textEnd(text);
    for (size_t i = 1; i < end; i++) {
        uint8_t ch = uint8_t(text[i]);
        if (ch == LineEnd) {
            out += '\n';
        } else if (ch == Tab) {
            out += "        "; // as the screen and a program's text out show it
        } else if (ch == LinkMark) {
            while (i + 1 < end && text[i + 1] >= '0' && text[i + 1] <= '9') i++;
        } else if (!isStyleCode(ch)) {
            appendUtf8(out, cp437::shownGlyph(ch));
        }
    }
    return out;
}

void fillPageText(std::string& page, const std::string& text, const std::string& fallbackTitle) {
    std::string title = pageTitle(text);
    replaceBetween(page, kPageTitleStart, kPageTitleEnd, htmlText(title.empty() ? fallbackTitle : title));
    replaceBetween(page, kPageTextStart, kPageTextEnd, htmlText(pageText(text)));
}
