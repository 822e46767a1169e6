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

} // namespace

// Text as an element's content in the page: the three characters with a
// meaning of their own as references, and every character beyond ASCII as
// its numeric reference. The page stays ASCII throughout, so the browser
// reads all of it, its script and its WebAssembly above all, as 8-bit text:
// one character beyond ASCII anywhere makes the whole page slower to read.
std::string htmlText(const std::string& s) {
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
        // A byte that starts no well-formed character stands for U+FFFD.
        char32_t cp;
        size_t n = decodeUtf8(s, i, cp);
        if (!n) n = 1, cp = 0xFFFD;
        i += n;
        out += "&#x" + hexDigits(unsigned(cp), 1) + ";";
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
