#include "ravelin/contents_list.h"

#include <cstring>

#include "document/control_codes.h"
#include "ravelin/text_out.h"

namespace {

constexpr size_t kFirstWords = 60; // characters of the anchor's line in its entry

// The characters a reader sees from `p` to the end of its line, control
// codes and link numbers left out, blanks at either end dropped.
std::string firstWords(const std::string& text, size_t p, size_t end, int line) {
    std::string words;
    for (; p < end && uint8_t(text[p]) != LineEnd && words.size() < kFirstWords; p++) {
        const uint8_t ch = uint8_t(text[p]);
        if (ch == LinkMark) {
            while (p + 1 < end && isDigit(uint8_t(text[p + 1]))) p++;
        } else if (ch == Tab || ch == ' ') {
            if (!words.empty() && words.back() != ' ') words += ' ';
        } else if (!isStyleCode(ch)) {
            words += char(ch);
        }
    }
    while (!words.empty() && words.back() == ' ') words.pop_back();
    return words.empty() ? "Line " + decimal(line) : words;
}

} // namespace

bool isAnchorNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

bool isAnchorName(const std::string& name) {
    if (name.empty() || name.size() > kLongestAnchorName) return false;
    auto digitsFrom = [&](size_t from) {
        return from < name.size() && name.find_first_not_of("0123456789", from) == std::string::npos;
    };
    for (char c : name)
        if (!isAnchorNameChar(c)) return false;
    return !digitsFrom(0) && !(name.compare(0, 5, "line-") == 0 && digitsFrom(5));
}

std::string contentsListOf(const std::string& text, const std::vector<NamedLine>& anchors) {
    if (anchors.empty() || text.empty()) return "";
    // One pass over the text, however many anchors a large one has: the
    // anchors in document order, each line's start found after the last.
    const size_t end = text.size() - 1; // the trailing blank is no line's
    size_t p = 0;
    int at = isHeaderFlag(uint8_t(text[0])) ? 0 : 1;
    std::string list(1, char(LinkMark));
    for (const NamedLine& a : anchors) {
        if (a.line < at) { // out of order: from the start again
            p = 0;
            at = isHeaderFlag(uint8_t(text[0])) ? 0 : 1;
        }
        while (at < a.line && p < end) {
            const void* lineEnd = std::memchr(text.data() + p, LineEnd, end - p);
            p = lineEnd ? size_t(static_cast<const char*>(lineEnd) - text.data()) + 1 : end;
            at++;
        }
        list += char(LinkMark) + decimal(a.line) + char(UnderlineOn) + firstWords(text, p, end, a.line) +
                char(UnderlineOff) + char(LineEnd);
    }
    list += char(LineEnd);
    for (const NamedLine& a : anchors) list += a.name + char(LineEnd);
    return list;
}

bool readContentsList(const std::string& list, std::vector<NamedLine>& anchors) {
    anchors.clear();
    size_t p = 0;
    auto at = [&](size_t i) { return i < list.size() ? uint8_t(list[i]) : uint8_t(0); };
    if (at(p++) != LinkMark) return false;
    std::vector<int> lines;
    while (at(p) == LinkMark) {
        long long line = 0;
        size_t digits = ++p;
        while (isDigit(at(p)) && p - digits < 9) line = line * 10 + (at(p++) - '0');
        if (p == digits || line < 1 || at(p++) != UnderlineOn) return false;
        while (p < list.size() && at(p) != LineEnd && at(p) != LinkMark && !isStyleCode(at(p))) p++;
        if (at(p++) != UnderlineOff || at(p++) != LineEnd) return false;
        lines.push_back(int(line));
    }
    if (lines.empty() || at(p++) != LineEnd) return false;
    for (int line : lines) {
        size_t name = p;
        while (isAnchorNameChar(char(at(p)))) p++;
        if (at(p) != LineEnd || !isAnchorName(list.substr(name, p - name))) return false;
        anchors.push_back(NamedLine{list.substr(name, p - name), line});
        p++;
    }
    for (; p < list.size(); p++)
        if (list[p] != ' ') return false;
    return true;
}
