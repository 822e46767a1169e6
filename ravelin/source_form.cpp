#include "ravelin/source_form.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <map>
#include <set>
#include <vector>

#include "document/control_codes.h"
#include "platform/cp437.h"
#include "ravelin/colour_bytes.h"
#include "ravelin/contents_list.h"
#include "ravelin/text_out.h"
#include "ravelin/typography.h"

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
// A link's words stand after its number between these: underlined in print.
constexpr uint8_t LinkWordsOn = UnderlineOn, LinkWordsOff = UnderlineOff;
constexpr char kTokenClose = '}';

bool isRecordControl(uint8_t code) {
    return code == LineEnd || code == Tab || code == LinkMark || isStyleCode(code);
}

std::string hex(unsigned value, int digits) {
    return hexDigits(value, digits);
}

std::string utf8(char32_t cp) {
    std::string s;
    appendUtf8(s, cp);
    return s;
}

// The final line end when missing, then the trailing blank; and the header
// line must have a line end of its own in the source.
void finish(DocumentText& t, bool sawLineEnd, SourcePlace end, const std::string& file,
            Diagnostics& out) {
    if (!t.bytes.empty() && isHeaderFlag(uint8_t(t.bytes[0])) && !sawLineEnd) {
        out.push_back(Diagnostic{file, end.line, end.column, false,
                                 "the header line has no line end"});
    }
    // A last line with no line end is a line even when its tokens gave no
    // byte ("{anchor end}"), as it would be with one.
    if (t.bytes.empty() || uint8_t(t.bytes.back()) != LineEnd || end.column > 1) {
        t.bytes += char(LineEnd);
        t.places.push_back(end);
    }
    t.bytes += ' ';
    t.places.push_back(end);
}

// cp437::code, without a search of the whole table for each character of a
// long text: printable ASCII is its own code, the rest found by halves in a
// table sorted by glyph when ravelin is compiled.
struct GlyphCode {
    uint16_t glyph; // every glyph of the set is in the first plane
    uint8_t code;
};
constexpr std::array<GlyphCode, 256> kByGlyph = [] {
    std::array<GlyphCode, 256> t{};
    for (int c = 0; c < 256; c++) {
        // Insertion after equal glyphs: the lowest code of a glyph comes first.
        int k = c;
        while (k > 0 && t[size_t(k - 1)].glyph > cp437::glyph(uint8_t(c))) {
            t[size_t(k)] = t[size_t(k - 1)];
            k--;
        }
        t[size_t(k)] = GlyphCode{uint16_t(cp437::glyph(uint8_t(c))), uint8_t(c)};
    }
    return t;
}();
static_assert([] {
    for (int c = 0; c < 256; c++)
        if (cp437::glyph(uint8_t(c)) > 0xFFFF) return false;
    return true;
}(), "every glyph of the set is in the first plane");

int codeOfGlyph(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return int(cp);
    size_t low = 0, high = kByGlyph.size();
    while (low < high) {
        size_t mid = (low + high) / 2;
        if (kByGlyph[mid].glyph < cp) low = mid + 1;
        else high = mid;
    }
    return low < kByGlyph.size() && kByGlyph[low].glyph == cp ? kByGlyph[low].code : -1;
}

constexpr size_t kLongestArgumentToken = 64; // "{" keyword, blank, argument, "}"
static_assert(kLongestAnchorName + sizeof "{anchor }" - 1 <= kLongestArgumentToken);

bool isName(const std::string& s) { return isAnchorName(s); }

const char* headerMeaning(uint8_t flag) {
    switch (flag) {
    case HeaderNoPrint: return "a title, no printing";
    case HeaderPrintFile: return "a title, printing to the printer or a file";
    default: return "a title, printing to the printer only";
    }
}

// The title of a header line as a reader sees it, at most 40 characters.
std::string shownTitle(const std::string& bytes) {
    std::string s;
    size_t n = 0;
    for (size_t i = 1; i < bytes.size() && uint8_t(bytes[i]) != LineEnd && n < 40; i++, n++) {
        uint8_t ch = uint8_t(bytes[i]);
        s += ch == Tab ? std::string(" ") : isRecordControl(ch) ? std::string() : utf8(cp437::glyph(ch));
    }
    return s;
}

struct Anchor {
    std::string name;
    size_t at; // the byte of the text the anchor stands before
    SourcePlace place;
};
struct NamedLink {
    std::string name;
    size_t at; // the LinkMark's byte
    SourcePlace place;
};

// The body line of each of `at`, text bytes in ascending order, in one pass:
// 0 in the header line.
std::vector<int> bodyLinesAt(const std::string& bytes, const std::vector<size_t>& at) {
    std::vector<int> lines;
    lines.reserve(at.size());
    bool header = !bytes.empty() && isHeaderFlag(uint8_t(bytes[0]));
    int line = header ? 0 : 1;
    size_t i = 0;
    for (size_t a : at) {
        for (; i < a && i < bytes.size(); i++)
            if (uint8_t(bytes[i]) == LineEnd) line++;
        lines.push_back(line);
    }
    return lines;
}

// The names of the anchors for a refusal: the first few, and how many in all.
std::string someNames(const std::vector<Anchor>& anchors) {
    constexpr size_t kShown = 8;
    if (anchors.empty()) return "none";
    std::string s;
    for (size_t k = 0; k < anchors.size() && k < kShown; k++) s += (k ? ", " : "") + anchors[k].name;
    if (anchors.size() > kShown) s += ", ... (" + decimal((long long)anchors.size()) + " in all)";
    return s;
}

// Puts the target line's digits after each named link's LinkMark.
void resolveLinks(DocumentText& t, const std::vector<Anchor>& anchors, const std::vector<NamedLink>& links,
                  const std::string& file, Diagnostics& out) {
    std::vector<size_t> anchorAt;
    for (const Anchor& a : anchors) anchorAt.push_back(a.at);
    std::vector<int> anchorLine = bodyLinesAt(t.bytes, anchorAt);
    std::map<std::string, int> lineOf;
    for (size_t k = 0; k < anchors.size(); k++) lineOf.emplace(anchors[k].name, anchorLine[k]);

    constexpr size_t kMostDigits = 10;
    std::string bytes;
    SourcePlaces places;
    bytes.reserve(t.bytes.size() + links.size() * kMostDigits);
    size_t copied = 0;
    for (const NamedLink& l : links) {
        auto found = lineOf.find(l.name);
        if (found == lineOf.end() || found->second < 1) {
            if (found == lineOf.end())
                out.push_back(Diagnostic{file, l.place.line, l.place.column, false,
                                         "no anchor is named " + l.name + " (write {anchor " + l.name +
                                             "} on the line it leads to; anchors: " + someNames(anchors) + ")"});
            // The marker goes: refused once, here or where the anchor
            // stands, rather than again as a link to nothing.
            bytes.append(t.bytes, copied, l.at - copied);
            places.append(t.places, copied, l.at);
            copied = l.at + 1;
            continue;
        }
        bytes.append(t.bytes, copied, l.at + 1 - copied);
        places.append(t.places, copied, l.at + 1);
        copied = l.at + 1;
        if (copied < t.bytes.size() && isDigit(uint8_t(t.bytes[copied]))) {
            out.push_back(Diagnostic{file, t.places[copied].line, t.places[copied].column, false,
                                     "this digit would join the number of the link before it, and hide: put "
                                     "a blank or {/b} between them"});
        }
        std::string digits = decimal(found->second);
        bytes += digits;
        places.append(digits.size(), l.place);
    }
    bytes.append(t.bytes, copied, std::string::npos);
    places.append(t.places, copied, t.places.size());
    t.bytes = std::move(bytes);
    t.places = std::move(places);
}

} // namespace

DocumentText readReadableSource(const std::string& source, const std::string& file, Diagnostics& out,
                                const ReadOptions& options) {
    DocumentText t;
    SourcePlace p;
    bool sawLineEnd = false;
    bool explicitHeader = false;
    std::vector<Anchor> anchors;
    std::set<std::string> anchorNames;
    std::vector<NamedLink> namedLinks;
    // Inside {link NAME}words{/link}: where the words began, else npos.
    size_t linkWords = std::string::npos;
    struct Replaced {
        char32_t ch;
        const char* form;
        SourcePlace first;
        int count;
    };
    std::vector<Replaced> replaced;
    int notUtf8 = 0;
    SourcePlace firstNotUtf8;
    uint8_t firstNotUtf8Byte = 0;

    auto refuseAt = [&](SourcePlace at, std::string message) {
        out.push_back(Diagnostic{file, at.line, at.column, false, std::move(message)});
    };
    auto refuse = [&](std::string message) { refuseAt(p, std::move(message)); };
    auto put = [&](uint8_t code) {
        t.bytes += char(code);
        t.places.push_back(p);
    };

    // A text saved as UTF-16 would read as a fault in every other byte.
    if (source.compare(0, 2, "\xFF\xFE") == 0 || source.compare(0, 2, "\xFE\xFF") == 0) {
        refuse("the source is UTF-16 (it begins with the byte order mark " +
               std::string(source[0] == '\xFF' ? "FF FE" : "FE FF") +
               "): save it as UTF-8, or convert it with iconv -f UTF-16 -t UTF-8");
        return t;
    }
    // A text is about as long as its source: grown once, not doubled up to it.
    t.bytes.reserve(source.size() + 2);
    size_t i = 0;
    // Editors that write a byte order mark put it before the first line.
    if (source.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    while (i < source.size()) {
        char ch = source[i];
        if (ch == '\n' || (ch == '\r' && i + 1 < source.size() && source[i + 1] == '\n')) {
            if (linkWords != std::string::npos) {
                refuse("a link's words end with {/link} on their own line");
                linkWords = std::string::npos;
            }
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
            std::string name, keyword, argument;
            if (close != std::string::npos && close - i <= kLongestArgumentToken) {
                name = source.substr(i + 1, close - i - 1);
                size_t blank = name.find(' ');
                keyword = name.substr(0, blank);
                if (blank != std::string::npos) argument = name.substr(blank + 1);
                if (blank == std::string::npos)
                    for (const Token& tok : tokens)
                        if (name == tok.name) found = &tok;
            }
            const int width = close == std::string::npos ? 1 : int(close - i + 1);
            if (found && linkWords != std::string::npos) {
                refuse(std::string(1, kTokenOpen) + found->name + "} among a link's words: they take the link's "
                       "style alone, and end with {/link}");
            } else if (name == "/link") {
                if (linkWords == std::string::npos)
                    refuse("{/link} ends the words of a {link NAME} on its line, and there is none open");
                else if (linkWords == t.bytes.size())
                    refuse("{link NAME}{/link} holds no words: write the words between them, or no {/link}");
                put(LinkWordsOff);
                linkWords = std::string::npos;
            } else if (found) {
                if (!t.bytes.empty() && isHeaderFlag(uint8_t(t.bytes[0])) &&
                    t.bytes.find(char(LineEnd)) == std::string::npos)
                    out.push_back(Diagnostic{file, p.line, p.column, true,
                                             "the title shows {" + std::string(found->name) + "} as the glyph " +
                                                 utf8(cp437::glyph(found->code)) +
                                                 ": the header line takes no markup"});
                put(found->code);
            } else if (keyword == "link" && !argument.empty()) {
                if (!isName(argument)) {
                    refuse("{link " + argument + "}: an anchor's name is letters, digits, - _ or ., not digits alone"
                           " nor line-N (at most 55); a link to line N is {link}N");
                } else if (linkWords != std::string::npos) {
                    refuse("a link among another link's words: end those with {/link} first");
                } else {
                    namedLinks.push_back(NamedLink{argument, t.bytes.size(), p});
                    put(LinkMark);
                    // Words up to a {/link} on this line carry the link: held
                    // after its number in the style pair the record has for them.
                    const size_t lineEnd = source.find('\n', close);
                    const size_t wordsEnd = source.find("{/link}", close);
                    const size_t nextLink = source.find("{link", close);
                    if (wordsEnd != std::string::npos && wordsEnd < lineEnd && wordsEnd < nextLink) {
                        put(LinkWordsOn);
                        linkWords = t.bytes.size();
                    }
                }
            } else if (keyword == "anchor" && !argument.empty()) {
                bool twice = isName(argument) && !anchorNames.insert(argument).second;
                if (!isName(argument))
                    refuse("{anchor " + argument + "}: an anchor's name is letters, digits, - _ or ., not digits alone"
                           " nor line-N (at most 55)");
                else if (twice)
                    refuse("a second anchor named " + argument + ": each name marks one line");
                else
                    anchors.push_back(Anchor{argument, t.bytes.size(), p});
            } else if (keyword == "header" && argument.size() == 1 && isHeaderFlag(uint8_t(argument[0]))) {
                if (!t.bytes.empty() || explicitHeader)
                    refuse("{header " + argument + "} stands at the start of the document's first line");
                else {
                    put(uint8_t(argument[0]));
                    explicitHeader = true;
                }
            } else if (keyword == "colours" && !argument.empty()) {
                bool alone = p.line == 1 && p.column == 1 && !t.coloursGiven &&
                             (close + 1 == source.size() || source[close + 1] == '\n' ||
                              (source[close + 1] == '\r' && close + 2 < source.size() && source[close + 2] == '\n'));
                if (!alone) {
                    refuse("{colours ...} stands alone on the first line of the source");
                } else if (!parseColours(argument, t.colours)) {
                    refuse("{colours " + argument + "}: three attribute bytes 0..255, bar, text and style, as "
                           "{colours 0x9B,0x1A,0x1E}");
                } else {
                    // The line is no line of the document: its line end goes too.
                    t.coloursGiven = true;
                    i = close + 1;
                    i += source[i] == '\r' ? 2 : 1;
                    p.line++;
                    p.column = 1;
                    continue;
                }
            } else if (keyword == "link" || keyword == "anchor") {
                refuse("{" + keyword + " NAME} needs the name of an anchor");
            } else if (keyword == "header") {
                refuse("{header F}: F is the header flag, # (no printing), f (printer or file) or p (printer only)");
            } else {
                refuse("malformed token: a \"{\" starts one of {b} {/b} {u} {/u} {i} {/i} {link} {link NAME} {/link} "
                       "{anchor NAME} {header F} {colours B,T,S}, and \"{{\" writes a \"{\"; a text with no tokens "
                       "builds with --from plain");
                i++;
                p.column++;
                continue;
            }
            p.column += width;
            i = close + 1;
            continue;
        }
        char32_t cp;
        size_t n = decodeUtf8(source, i, cp);
        if (n == 0) {
            if (notUtf8++ == 0) {
                firstNotUtf8 = p;
                firstNotUtf8Byte = uint8_t(ch);
            }
            put('?'); // a column all the same, so that widths are still told
            i++;
            p.column++;
            continue;
        }
        int code = codeOfGlyph(cp);
        const char* nearest = code < 0 ? nearestForm(cp) : nullptr;
        if (nearest && !options.strict) {
            bool seen = false;
            for (Replaced& r : replaced)
                if (r.ch == cp) {
                    r.count++;
                    seen = true;
                }
            if (!seen) replaced.push_back(Replaced{cp, nearest, p, 1});
            for (const char* b = nearest; *b; b++) put(uint8_t(*b));
        } else if (code < 0 && (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))) {
            refuse(cp == '\r' ? std::string("a CR alone: a line ends with LF or CR LF")
                               : "the control character U+" + hex(unsigned(cp), 4) +
                                     ": the readable form writes the glyph a code shows (\u263A for 0x01); "
                                     "a text of the record's own bytes builds with --cp437");
            put('?');
        } else if (code < 0) {
            refuse("the character U+" + hex(unsigned(cp), 4) + " (" + utf8(cp) + ") has no CP437 form" +
                   (nearest ? std::string(" (without --strict it is written as \"") + nearest + "\")" : ""));
            put('?');
        } else if (isRecordControl(uint8_t(code))) {
            refuse("the character U+" + hex(unsigned(cp), 4) + " is the glyph of code 0x" +
                   hex(unsigned(code), 2) + ", a control code of the record: the text cannot show it");
            put('?');
        } else {
            put(uint8_t(code));
        }
        i += n;
        p.column++;
    }
    if (linkWords != std::string::npos) refuse("a link's words end with {/link} on their own line");
    finish(t, sawLineEnd, p, file, out);

    if (notUtf8) {
        refuseAt(firstNotUtf8, "the source is not UTF-8: " + decimal(notUtf8) + (notUtf8 == 1 ? " byte" : " bytes") +
                                   " no part of a UTF-8 character, the first here (0x" + hex(firstNotUtf8Byte, 2) +
                                   "); a text in code page 437 builds with --cp437, any other converts to "
                                   "UTF-8 first (iconv -f LATIN1 -t UTF-8, for one)");
    }
    for (const Replaced& r : replaced) {
        out.push_back(Diagnostic{file, r.first.line, r.first.column, true,
                                 "the character U+" + hex(unsigned(r.ch), 4) + " (" + utf8(r.ch) +
                                     ") has no CP437 form and is written as \"" + r.form + "\": " +
                                     decimal(r.count) + (r.count == 1 ? " time" : " times") +
                                     ", the first here (--strict refuses it)"});
    }
    std::vector<NamedLine> named;
    {
        std::vector<size_t> anchorAt;
        for (const Anchor& a : anchors) anchorAt.push_back(a.at);
        std::vector<int> lines = bodyLinesAt(t.bytes, anchorAt);
        for (size_t k = 0; k < anchors.size(); k++) {
            if (lines[k] < 1) refuseAt(anchors[k].place, "an anchor in the header line: no link leads to the title");
            else named.push_back(NamedLine{anchors[k].name, lines[k]});
        }
    }
    if (!namedLinks.empty()) resolveLinks(t, anchors, namedLinks, file, out);
    t.contents = contentsListOf(t.bytes, named);

    const std::string& b = t.bytes;
    if (!explicitHeader && b.size() > 1 && isHeaderFlag(uint8_t(b[0])) && uint8_t(b[1]) != Tab &&
        uint8_t(b[1]) != LineEnd) {
        out.push_back(Diagnostic{file, t.places[0].line, t.places[0].column, true,
                                 std::string("the first line is read as the header line: flag ") + b[0] + " (" +
                                     headerMeaning(uint8_t(b[0])) + ") and the title \"" + shownTitle(b) +
                                     "\"; for a header line write {header " + b[0] +
                                     "} and the title; for none, begin the document with another "
                                     "character, such as an empty line"});
    }
    // The record's rule: a document without a header line is never printed
    // nor written out, which its author may not know.
    if (b.empty() || !isHeaderFlag(uint8_t(b[0]))) {
        out.push_back(Diagnostic{file, 1, 1, true,
                                 "the document has no header line, so its readers can neither print it nor write "
                                 "out its text: to allow both, begin it with {header f} and its title "
                                 "({header p}: the printer only)"});
    }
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

std::string writeReadableSource(const std::string& text, const uint8_t colours[3], const std::string& contents) {
    std::string s;
    s.reserve(text.size() + text.size() / 4); // room for some glyphs of two or three bytes
    if (colours && !std::equal(colours, colours + 3, kDefaultColours))
        s += "{colours " + formatColours(colours) + "}\n";
    std::vector<NamedLine> anchors;
    if (!contents.empty() && !readContentsList(contents, anchors)) anchors.clear();
    std::map<int, std::string> nameOf; // the first anchor of a line names the links to it
    for (const NamedLine& a : anchors) nameOf.emplace(a.line, a.name);
    size_t end = text.empty() ? 0 : text.size() - 1; // the trailing blank is implied
    size_t i = 0;
    int line = !text.empty() && isHeaderFlag(uint8_t(text[0])) ? 0 : 1;
    // A header line whose title starts with no Tab is written so that it
    // reads as meant, with no warning of a header by accident.
    if (end > 1 && isHeaderFlag(uint8_t(text[0])) && uint8_t(text[1]) != Tab && uint8_t(text[1]) != LineEnd) {
        s += std::string("{header ") + text[0] + "}";
        i = 1;
    }
    auto putChar = [&](uint8_t ch) {
        if (ch >= 0x20 && ch < 0x7F && ch != uint8_t(kTokenOpen)) {
            s += char(ch); // printable ASCII is its own glyph
        } else if (ch == LineEnd) {
            s += '\n';
        } else if (ch == Tab) {
            s += '\t';
        } else if (ch == uint8_t(kTokenOpen)) {
            s += "{{";
        } else if (isRecordControl(ch)) {
            for (const Token& tok : tokens)
                if (tok.code == ch) s += std::string("{") + tok.name + "}";
        } else {
            appendUtf8(s, cp437::glyph(ch));
        }
    };
    bool lineStarts = line == 1;
    for (; i < end; i++) {
        if (lineStarts && !anchors.empty()) {
            for (const NamedLine& a : anchors)
                if (a.line == line) s += "{anchor " + a.name + "}";
        }
        uint8_t ch = uint8_t(text[i]);
        lineStarts = ch == LineEnd;
        if (lineStarts) line++;
        if (ch == LinkMark && !nameOf.empty()) {
            size_t j = i + 1;
            while (j < end && isDigit(uint8_t(text[j]))) j++;
            const std::string digits = text.substr(i + 1, j - i - 1);
            auto named = digits.empty() || digits.size() > 9 ? nameOf.end() : nameOf.find(int(std::strtol(digits.c_str(), nullptr, 10)));
            if (named != nameOf.end() && decimal(named->first) == digits) {
                s += "{link " + named->second + "}";
                // Its words: UnderlineOn, characters of this line, UnderlineOff.
                size_t k = j + 1;
                while (j < end && uint8_t(text[j]) == LinkWordsOn && k < end && uint8_t(text[k]) != LineEnd &&
                       uint8_t(text[k]) != LinkMark && !isStyleCode(uint8_t(text[k])))
                    k++;
                if (j < end && uint8_t(text[j]) == LinkWordsOn && k > j + 1 && k < end &&
                    uint8_t(text[k]) == LinkWordsOff) {
                    for (size_t w = j + 1; w < k; w++) putChar(uint8_t(text[w]));
                    s += "{/link}";
                    j = k + 1;
                }
                i = j - 1;
                continue;
            }
        }
        putChar(ch);
    }
    return s;
}
