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

// The codes that act in a text instead of showing their glyph. The reader refuses a glyph with
// such a code, since its byte would turn into markup; the writer spells it as a token, a line end
// or a Tab.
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
    // Asked before the missing line end is added below, which would hide the fault.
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
    // So each text ends in LineEnd and a blank, as checkRecord expects of the last but one byte;
    // an empty source gives just these two. After "abc" and a line end only the blank is added,
    // the column being 1 again.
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
    // Finds the first entry not below `cp`. Among equal glyphs that is the one with the lowest
    // code. When every glyph is lower, `low` ends at the table's size, which the return tests
    // before it reads an entry.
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
    // Any other byte lands here too, so callers test isHeaderFlag first.
    default: return "a title, printing to the printer only";
    }
}

// The title of a header line as a reader sees it, at most 40 characters.
std::string shownTitle(const std::string& bytes) {
    std::string s;
    size_t n = 0;
    // Starts after the flag. The limit counts bytes looked at, so a style code that shows nothing
    // uses up one of the 40.
    for (size_t i = 1; i < bytes.size() && uint8_t(bytes[i]) != LineEnd && n < 40; i++, n++) {
        uint8_t ch = uint8_t(bytes[i]);
        s += ch == Tab ? std::string(" ") : isRecordControl(ch) ? std::string() : utf8(cp437::glyph(ch));
    }
    return s;
}

// An anchor leaves no byte of its own. Its offset holds only until resolveLinks inserts digits, so
// lines are worked out before that.
struct Anchor {
    std::string name;
    size_t at; // the byte of the text the anchor stands before
    SourcePlace place;
};
// Noted in source order, so the offsets ascend, and resolveLinks can copy the text in one pass.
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
    // Taken from the text without the digits. They add no line end, so the numbers stay right
    // after the insertion.
    std::vector<int> anchorLine = bodyLinesAt(t.bytes, anchorAt);
    std::map<std::string, int> lineOf;
    for (size_t k = 0; k < anchors.size(); k++) lineOf.emplace(anchors[k].name, anchorLine[k]);

    // The largest 32-bit int, 2147483647, has ten digits, so the reserve below covers each link.
    constexpr size_t kMostDigits = 10;
    std::string bytes;
    SourcePlaces places;
    bytes.reserve(t.bytes.size() + links.size() * kMostDigits);
    size_t copied = 0;
    for (const NamedLink& l : links) {
        auto found = lineOf.find(l.name);
        // A line below 1 is an anchor in the header line. The caller has refused it already, so
        // nothing is reported here.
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
        // Copies up to and including the LinkMark; the digits come right after it. With the mark
        // at 4 and nothing copied yet, five bytes go over and the next copy starts at 5.
        bytes.append(t.bytes, copied, l.at + 1 - copied);
        // The places take an end position where the string takes a count; both must cover the same
        // bytes, or later diagnostics point to the wrong place.
        places.append(t.places, copied, l.at + 1);
        copied = l.at + 1;
        if (copied < t.bytes.size() && isDigit(uint8_t(t.bytes[copied]))) {
            out.push_back(Diagnostic{file, t.places[copied].line, t.places[copied].column, false,
                                     "this digit would join the number of the link before it, and hide: put "
                                     "a blank or {/b} between them"});
        }
        std::string digits = decimal(found->second);
        bytes += digits;
        // Each digit gets the place of the {link NAME} token it came from.
        places.append(digits.size(), l.place);
    }
    bytes.append(t.bytes, copied, std::string::npos);
    places.append(t.places, copied, t.places.size());
    t.bytes = std::move(bytes);
    t.places = std::move(places);
}

// A character with no CP437 glyph written as its nearest form: one warning
// for each, at its first place, with how many times.
struct Replaced {
    char32_t ch;
    const char* form;
    SourcePlace first;
    int count;
};

// A token as the source spells it, from its "{" to its "}".
struct TokenText {
    size_t close;         // its "}", or npos
    const Token* style;   // a token of the table above, else null
    std::string name;     // all between the braces
    std::string keyword;  // the name up to its first blank
    std::string argument; // the rest after that blank
    int width;            // the columns it takes
};

// The readable form read one character or token at a time into the text,
// with the faults said as they are met and the rest kept for the end.
class ReadableReader {
public:
    ReadableReader(const std::string& source, const std::string& file, Diagnostics& out, const ReadOptions& options)
        : source_(source), file_(file), out_(out), options_(options) {}

    DocumentText read() {
        if (refusedAsUtf16()) return std::move(t_);
        readText();
        if (linkWords_ != std::string::npos) refuse("a link's words end with {/link} on their own line");
        finish(t_, sawLineEnd_, p_, file_, out_);
        sayCharacterFaults();
        std::vector<NamedLine> named = anchoredLines();
        if (!namedLinks_.empty()) resolveLinks(t_, anchors_, namedLinks_, file_, out_);
        t_.contents = contentsListOf(t_.bytes, named);
        sayHeaderLine();
        return std::move(t_);
    }

private:
    void refuseAt(SourcePlace at, std::string message) {
        out_.push_back(Diagnostic{file_, at.line, at.column, false, std::move(message)});
    }
    void refuse(std::string message) { refuseAt(p_, std::move(message)); }
    void warnAt(SourcePlace at, std::string message) {
        out_.push_back(Diagnostic{file_, at.line, at.column, true, std::move(message)});
    }
    void put(uint8_t code) {
        t_.bytes += char(code);
        t_.places.push_back(p_);
    }
    bool inLinkWords() const { return linkWords_ != std::string::npos; }

    // A text saved as UTF-16 would read as a fault in every other byte.
    bool refusedAsUtf16() {
        if (source_.compare(0, 2, "\xFF\xFE") != 0 && source_.compare(0, 2, "\xFE\xFF") != 0) return false;
        refuse("the source is UTF-16 (it begins with the byte order mark " +
               std::string(source_[0] == '\xFF' ? "FF FE" : "FE FF") +
               "): save it as UTF-8, or convert it with iconv -f UTF-16 -t UTF-8");
        return true;
    }

    void readText() {
        // A text is about as long as its source: grown once, not doubled up to it.
        t_.bytes.reserve(source_.size() + 2);
        // Editors that write a byte order mark put it before the first line.
        if (source_.compare(0, 3, "\xEF\xBB\xBF") == 0) i_ = 3;
        while (i_ < source_.size()) {
            char ch = source_[i_];
            if (ch == '\n' || (ch == '\r' && i_ + 1 < source_.size() && source_[i_ + 1] == '\n')) {
                readLineEnd();
            } else if (ch == '\t') {
                put(Tab);
                i_++;
                p_.column++;
            } else if (ch == kTokenOpen) {
                readToken();
            } else {
                readCharacter();
            }
        }
    }

    void readLineEnd() {
        if (inLinkWords()) {
            refuse("a link's words end with {/link} on their own line");
            linkWords_ = std::string::npos;
        }
        put(LineEnd);
        sawLineEnd_ = true;
        i_ += source_[i_] == '\r' ? 2 : 1;
        p_.line++;
        p_.column = 1;
    }

    // The token at the "{" at i_, split into its parts.
    TokenText tokenAt() const {
        TokenText tok{source_.find(kTokenClose, i_ + 1), nullptr, {}, {}, {}, 1};
        if (tok.close != std::string::npos && tok.close - i_ <= kLongestArgumentToken) {
            tok.name = source_.substr(i_ + 1, tok.close - i_ - 1);
            size_t blank = tok.name.find(' ');
            tok.keyword = tok.name.substr(0, blank);
            if (blank != std::string::npos) tok.argument = tok.name.substr(blank + 1);
            if (blank == std::string::npos)
                for (const Token& known : tokens)
                    if (tok.name == known.name) tok.style = &known;
        }
        if (tok.close != std::string::npos) tok.width = int(tok.close - i_ + 1);
        return tok;
    }

    void readToken() {
        if (i_ + 1 < source_.size() && source_[i_ + 1] == kTokenOpen) {
            put(uint8_t(kTokenOpen));
            i_ += 2;
            p_.column += 2;
            return;
        }
        const TokenText tok = tokenAt();
        if (tok.style && inLinkWords()) {
            refuse(std::string(1, kTokenOpen) + tok.style->name + "} among a link's words: they take the link's "
                   "style alone, and end with {/link}");
        } else if (tok.name == "/link") {
            endLinkWords();
        } else if (tok.style) {
            putStyle(*tok.style);
        } else if (tok.keyword == "link" && !tok.argument.empty()) {
            readNamedLink(tok);
        } else if (tok.keyword == "anchor" && !tok.argument.empty()) {
            readAnchor(tok.argument);
        } else if (tok.keyword == "header" && tok.argument.size() == 1 && isHeaderFlag(uint8_t(tok.argument[0]))) {
            readHeader(tok.argument);
        } else if (tok.keyword == "colours" && !tok.argument.empty()) {
            if (readColoursLine(tok)) return;
        } else if (tok.keyword == "link" || tok.keyword == "anchor") {
            refuse("{" + tok.keyword + " NAME} needs the name of an anchor");
        } else if (tok.keyword == "header") {
            refuse("{header F}: F is the header flag, # (no printing), f (printer or file) or p (printer only)");
        } else {
            refuse("malformed token: a \"{\" starts one of {b} {/b} {u} {/u} {i} {/i} {link} {link NAME} {/link} "
                   "{anchor NAME} {header F} {colours B,T,S}, and \"{{\" writes a \"{\"; a text with no tokens "
                   "builds with --from plain");
            i_++;
            p_.column++;
            return;
        }
        p_.column += tok.width;
        i_ = tok.close + 1;
    }

    void endLinkWords() {
        if (!inLinkWords())
            refuse("{/link} ends the words of a {link NAME} on its line, and there is none open");
        else if (linkWords_ == t_.bytes.size())
            refuse("{link NAME}{/link} holds no words: write the words between them, or no {/link}");
        put(LinkWordsOff);
        linkWords_ = std::string::npos;
    }

    void putStyle(const Token& style) {
        const bool inTitle = !t_.bytes.empty() && isHeaderFlag(uint8_t(t_.bytes[0])) &&
                             t_.bytes.find(char(LineEnd)) == std::string::npos;
        if (inTitle)
            warnAt(p_, "the title shows {" + std::string(style.name) + "} as the glyph " +
                           utf8(cp437::glyph(style.code)) + ": the header line takes no markup");
        put(style.code);
    }

    void readNamedLink(const TokenText& tok) {
        const std::string& name = tok.argument;
        if (!isName(name)) {
            refuse("{link " + name + "}: an anchor's name is letters, digits, - _ or ., not digits alone"
                   " nor line-N (at most 55); a link to line N is {link}N");
            return;
        }
        if (inLinkWords()) {
            refuse("a link among another link's words: end those with {/link} first");
            return;
        }
        namedLinks_.push_back(NamedLink{name, t_.bytes.size(), p_});
        put(LinkMark);
        // Words up to a {/link} on this line carry the link: held after its
        // number in the style pair the record has for them.
        const size_t lineEnd = source_.find('\n', tok.close);
        const size_t wordsEnd = source_.find("{/link}", tok.close);
        const size_t nextLink = source_.find("{link", tok.close);
        if (wordsEnd != std::string::npos && wordsEnd < lineEnd && wordsEnd < nextLink) {
            put(LinkWordsOn);
            linkWords_ = t_.bytes.size();
        }
    }

    void readAnchor(const std::string& name) {
        bool twice = isName(name) && !anchorNames_.insert(name).second;
        if (!isName(name))
            refuse("{anchor " + name + "}: an anchor's name is letters, digits, - _ or ., not digits alone"
                   " nor line-N (at most 55)");
        else if (twice)
            refuse("a second anchor named " + name + ": each name marks one line");
        else
            anchors_.push_back(Anchor{name, t_.bytes.size(), p_});
    }

    void readHeader(const std::string& flag) {
        if (!t_.bytes.empty() || explicitHeader_) {
            refuse("{header " + flag + "} stands at the start of the document's first line");
            return;
        }
        put(uint8_t(flag[0]));
        explicitHeader_ = true;
    }

    // True when the {colours} line was taken: it is no line of the
    // document, and its line end goes too.
    bool readColoursLine(const TokenText& tok) {
        const size_t close = tok.close;
        bool alone = p_.line == 1 && p_.column == 1 && !t_.coloursGiven &&
                     (close + 1 == source_.size() || source_[close + 1] == '\n' ||
                      (source_[close + 1] == '\r' && close + 2 < source_.size() && source_[close + 2] == '\n'));
        if (!alone) {
            refuse("{colours ...} stands alone on the first line of the source");
            return false;
        }
        if (!parseColours(tok.argument, t_.colours)) {
            refuse("{colours " + tok.argument + "}: three attribute bytes 0..255, bar, text and style, as "
                   "{colours 0x9B,0x1A,0x1E}");
            return false;
        }
        t_.coloursGiven = true;
        i_ = close + 1;
        i_ += source_[i_] == '\r' ? 2 : 1;
        p_.line++;
        p_.column = 1;
        return true;
    }

    // One UTF-8 character as the CP437 code whose glyph it is, or its
    // nearest form, or a '?' for what cannot stand in the text.
    void readCharacter() {
        char32_t cp;
        size_t n = decodeUtf8(source_, i_, cp);
        if (n == 0) {
            if (notUtf8_++ == 0) {
                firstNotUtf8_ = p_;
                firstNotUtf8Byte_ = uint8_t(source_[i_]);
            }
            put('?'); // a column all the same, so that widths are still told
            i_++;
            p_.column++;
            return;
        }
        int code = codeOfGlyph(cp);
        const char* nearest = code < 0 ? nearestForm(cp) : nullptr;
        if (nearest && !options_.strict) {
            bool seen = false;
            for (Replaced& r : replaced_)
                if (r.ch == cp) {
                    r.count++;
                    seen = true;
                }
            if (!seen) replaced_.push_back(Replaced{cp, nearest, p_, 1});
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
        i_ += n;
        p_.column++;
    }

    // What was kept for the end: bytes that are no UTF-8, once; each
    // character written as its nearest form, once.
    void sayCharacterFaults() {
        if (notUtf8_) {
            refuseAt(firstNotUtf8_, "the source is not UTF-8: " + decimal(notUtf8_) +
                                        (notUtf8_ == 1 ? " byte" : " bytes") +
                                        " no part of a UTF-8 character, the first here (0x" +
                                        hex(firstNotUtf8Byte_, 2) +
                                        "); a text in code page 437 builds with --cp437, any other converts to "
                                        "UTF-8 first (iconv -f LATIN1 -t UTF-8, for one)");
        }
        for (const Replaced& r : replaced_)
            warnAt(r.first, "the character U+" + hex(unsigned(r.ch), 4) + " (" + utf8(r.ch) +
                                ") has no CP437 form and is written as \"" + r.form + "\": " + decimal(r.count) +
                                (r.count == 1 ? " time" : " times") + ", the first here (--strict refuses it)");
    }

    // Each anchor's body line, for the contents list; one in the header
    // line is refused.
    std::vector<NamedLine> anchoredLines() {
        std::vector<NamedLine> named;
        std::vector<size_t> anchorAt;
        for (const Anchor& a : anchors_) anchorAt.push_back(a.at);
        std::vector<int> lines = bodyLinesAt(t_.bytes, anchorAt);
        for (size_t k = 0; k < anchors_.size(); k++) {
            if (lines[k] < 1) refuseAt(anchors_[k].place, "an anchor in the header line: no link leads to the title");
            else named.push_back(NamedLine{anchors_[k].name, lines[k]});
        }
        return named;
    }

    // A first line that is read as a header line though not written as
    // one, and a document with none: the record's rule is that a document
    // without a header line is never printed nor written out, which its
    // author may not know.
    void sayHeaderLine() {
        const std::string& b = t_.bytes;
        if (!explicitHeader_ && b.size() > 1 && isHeaderFlag(uint8_t(b[0])) && uint8_t(b[1]) != Tab &&
            uint8_t(b[1]) != LineEnd) {
            warnAt(t_.places[0], std::string("the first line is read as the header line: flag ") + b[0] + " (" +
                                     headerMeaning(uint8_t(b[0])) + ") and the title \"" + shownTitle(b) +
                                     "\"; for a header line write {header " + b[0] +
                                     "} and the title; for none, begin the document with another "
                                     "character, such as an empty line");
        }
        if (b.empty() || !isHeaderFlag(uint8_t(b[0]))) {
            warnAt(SourcePlace{1, 1}, "the document has no header line, so its readers can neither print it nor "
                                      "write out its text: to allow both, begin it with {header f} and its title "
                                      "({header p}: the printer only)");
        }
    }

    const std::string& source_;
    const std::string& file_;
    Diagnostics& out_;
    const ReadOptions& options_;
    DocumentText t_;
    size_t i_ = 0;   // the next byte of the source
    SourcePlace p_;  // its line and column
    bool sawLineEnd_ = false;
    bool explicitHeader_ = false;
    std::vector<Anchor> anchors_;
    std::set<std::string> anchorNames_;
    std::vector<NamedLink> namedLinks_;
    // Inside {link NAME}words{/link}: where the words began, else npos.
    size_t linkWords_ = std::string::npos;
    std::vector<Replaced> replaced_;
    int notUtf8_ = 0;
    SourcePlace firstNotUtf8_;
    uint8_t firstNotUtf8Byte_ = 0;
};

} // namespace

DocumentText readReadableSource(const std::string& source, const std::string& file, Diagnostics& out,
                                const ReadOptions& options) {
    return ReadableReader(source, file, out, options).read();
}

// Bytes go through unchanged but for line ends: CR, LF and CR LF each become one LineEnd. "a" CR
// LF "b" CR "c" gives a, LineEnd, b, LineEnd, c, then the LineEnd and blank of finish. No byte is
// taken as a token.
DocumentText readRawSource(const std::string& source, const std::string& file, Diagnostics& out) {
    DocumentText t;
    SourcePlace p;
    bool sawLineEnd = false;
    for (size_t i = 0; i < source.size(); i++) {
        char ch = source[i];
        if (ch == '\r' || ch == '\n') {
            t.bytes += char(LineEnd);
            t.places.push_back(p);
            // Skips the LF of a pair, which would otherwise count as a second, empty line.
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
