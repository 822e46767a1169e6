/*
 * Turns Markdown into the readable form of a record and from there into a DocumentText. md4c's
 * callbacks first build a tree of blocks whose text is already CP437 cells. A layout pass then
 * gives headings and HTML anchors their names, resolves links, wraps the text to 80 columns and
 * writes the lines with their style, link and anchor codes. Parsing must be complete before the
 * layout is built, because the layout holds references to the reader's vectors and resolves names
 * and links in its constructor. A source line kept beside each laid-out line lets later messages
 * and places point back into the Markdown.
 */
#include "ravelin/markdown_form.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include <md4c.h>

#include "document/control_codes.h"
#include "platform/cp437.h"
#include "ravelin/contents_list.h"
#include "ravelin/nearest_cp437.h"
#include "ravelin/source_form.h"
#include "ravelin/text_out.h"

namespace {

constexpr size_t kColumns = 80;
// Nesting indents no further than this, so that a deep list keeps room for words.
constexpr size_t kDeepestPrefix = 60;

// Bits that combine in Cell::style, so bold italic is 3. Layout::setStyle compares two such sets
// to decide which codes to write.
constexpr uint8_t kBold = 1, kItalic = 2, kUnderline = 4;
constexpr uint8_t kBullet = 0x07, kBar = 0xB3, kRule = 0xC4, kDoubleRule = 0xCD;

// One column of laid-out text.
struct Cell {
    Cell() = default;
    explicit Cell(uint8_t c) : code(c) {}
    uint8_t code = ' ';
    uint8_t style = 0;
    bool hardBreak = false; // a line break the author wrote; takes no column
    bool keep = false;      // a blank no line breaks at
    bool linkStart = false; // the first cell of a link's words that is no blank
    bool menuMark = false;  // a menu line's link marker stands before this cell
    int link = -1;          // the link this cell belongs to
    int anchors = -1;       // the group of HTML anchors (<a id>, <a name>) on this cell's line
};
using Cells = std::vector<Cell>;

enum class Kind { Document, Quote, Bullets, Numbers, Item, Rule, Heading, Code, Paragraph, Table, Row, TableCell };

// A node of the document tree. All nodes lie in one vector and children are indexes into it, so
// the links between them survive when the vector grows; a Block& does not.
struct Block {
    explicit Block(Kind k) : kind(k) {}
    Kind kind;
    // Stays 0 for a block in which no text was met, such as a rule. The layout then goes on with
    // the line of the block before it.
    int line = 0; // the Markdown line of its first text
    bool tight = false;
    bool implicit = false; // the text of a tight list's item, with no paragraph of its own
    bool head = false;     // a table's header row
    bool task = false, checked = false;
    unsigned start = 1;
    int level = 0;
    MD_ALIGN align = MD_ALIGN_DEFAULT;
    Cells text;
    std::string code;     // a code block's text
    std::string slugText; // a heading's text as written, for its anchor's name
    std::vector<size_t> children;
};

// Stands at the same index in links_ as Cell::link names and as linkTarget_ uses later, so entries
// must not be removed or reordered.
struct Link {
    std::string href;
    int line, column;
};

// The names of the anchors an author wrote in HTML: <a id="NAME"> and
// <a name="NAME">, any case, quoted either way or not at all.
std::vector<std::string> htmlAnchorNames(const std::string& html) {
    std::vector<std::string> names;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        // "<a" must be followed by white space, so "<abbr>" and the closing "</a>" are passed
        // over. The size test comes first because the next two characters are read.
        if (at + 2 >= html.size() || lower(html[at + 1]) != 'a' || !std::isspace(uint8_t(html[at + 2]))) continue;
        const size_t end = html.find('>', at);
        // The ">" is not part of the tag; when there is none, the tag runs to the end of the text.
        // For <a name="top"> the key is found at 3, the "=" at 7 and the value runs from 9 up to
        // 12, which gives "top".
        const std::string tag = html.substr(at, end == std::string::npos ? std::string::npos : end - at);
        for (size_t k = 2; k < tag.size(); k++) {
            // An attribute's name must follow white space, so the "id" at the end of "data-id" is
            // not taken for one.
            if (!std::isspace(uint8_t(tag[k - 1]))) continue;
            const size_t key = tag.compare(k, 2, "id") == 0 || tag.compare(k, 2, "ID") == 0 ? 2
                               : tag.compare(k, 4, "name") == 0 || tag.compare(k, 4, "NAME") == 0 ? 4 : 0;
            size_t v = k + key;
            while (key && v < tag.size() && tag[v] == ' ') v++;
            // A longer name that merely begins with "id" or "name" fails here, as its next
            // character is no "=". The search then goes on in the same tag.
            if (!key || v >= tag.size() || tag[v] != '=') continue;
            v++;
            while (v < tag.size() && tag[v] == ' ') v++;
            const char quote = v < tag.size() && (tag[v] == '"' || tag[v] == '\'') ? tag[v] : 0;
            if (quote) v++;
            size_t stop = v;
            // A quoted value runs to the same quote mark. One without quotes ends at white space
            // or "/", so <a id=x/> gives "x".
            while (stop < tag.size() && (quote ? tag[stop] != quote : !std::isspace(uint8_t(tag[stop])) && tag[stop] != '/'))
                stop++;
            if (stop > v) names.push_back(tag.substr(v, stop - v));
            break; // one anchor a tag
        }
    }
    return names;
}

// The kinds that hold blocks and no text of their own. Text that arrives while one of these is on
// top makes leaf() open a paragraph; headings, code blocks and table cells take text directly.
bool isContainer(Kind k) {
    return k == Kind::Document || k == Kind::Quote || k == Kind::Item || k == Kind::Bullets || k == Kind::Numbers ||
           k == Kind::Table || k == Kind::Row;
}

// The character an HTML entity writes, 0 for one not known here.
char32_t entityChar(const std::string& e) {
    // The entity comes with its "&" and ";". In "&#x41;" the digits start at index 3 and the loop
    // stops before the ";", so 4 * 16 + 1 = 65 gives "A".
    if (e.size() > 3 && e[1] == '#') {
        const bool hexadecimal = e[2] == 'x' || e[2] == 'X';
        char32_t v = 0;
        for (size_t i = hexadecimal ? 3 : 2; i + 1 < e.size(); i++) {
            char c = e[i];
            int d = c >= '0' && c <= '9' ? c - '0'
                    : hexadecimal && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : hexadecimal && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                          : -1;
            if (d < 0) return 0;
            v = v * (hexadecimal ? 16 : 10) + char32_t(d);
            // Tested after each digit, so that a long run of digits cannot overflow: v is at most
            // 0x10FFFF before it is multiplied again.
            if (v > 0x10FFFF) return 0xFFFD;
        }
        // 0 means "not known" to the callers, so a numeric entity for character 0 becomes the
        // replacement character instead.
        return v == 0 ? 0xFFFD : v;
    }
    // Upper and lower case differ here: "auml" and "Auml" are two letters.
    static const std::map<std::string, char32_t> named = {
        {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
        {"nbsp", 0xA0},     {"copy", 0xA9},     {"reg", 0xAE},      {"trade", 0x2122},  {"hellip", 0x2026},
        {"mdash", 0x2014},  {"ndash", 0x2013},  {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"ldquo", 0x201C},
        {"rdquo", 0x201D},  {"laquo", 0xAB},    {"raquo", 0xBB},    {"middot", 0xB7},   {"bull", 0x2022},
        {"deg", 0xB0},      {"plusmn", 0xB1},   {"times", 0xD7},    {"divide", 0xF7},   {"euro", 0x20AC},
        {"pound", 0xA3},    {"yen", 0xA5},      {"cent", 0xA2},     {"sect", 0xA7},     {"para", 0xB6},
        {"larr", 0x2190},   {"rarr", 0x2192},   {"uarr", 0x2191},   {"darr", 0x2193},   {"auml", 0xE4},
        {"ouml", 0xF6},     {"uuml", 0xFC},     {"Auml", 0xC4},     {"Ouml", 0xD6},     {"Uuml", 0xDC},
        {"szlig", 0xDF},    {"eacute", 0xE9},   {"egrave", 0xE8},   {"aacute", 0xE1},   {"ntilde", 0xF1},
    };
    auto found = named.find(e.substr(1, e.size() - 2));
    return found == named.end() ? 0 : found->second;
}

// The Markdown read into blocks by md4c's callbacks.
class Reader {
public:
    // Keeps a reference to the source, which must outlive the reader; place() also compares md4c's
    // pointers with it. lineStarts_ gets the offset of the first byte of each line, in rising
    // order, for the binary search there.
    explicit Reader(const std::string& source) : src_(source) {
        lineStarts_.push_back(0);
        for (size_t i = 0; i < source.size(); i++)
            if (source[i] == '\n') lineStarts_.push_back(i + 1);
        // The document is block 0. Layout::run starts from that index, and MD_BLOCK_DOC therefore
        // adds no block of its own.
        blocks_.push_back(Block{Kind::Document});
    }

    bool parse() {
        MD_PARSER parser{};
        parser.flags = MD_DIALECT_GITHUB;
        // The lambdas capture nothing, so they convert to the plain function pointers md4c wants;
        // the reader travels as the user data given to md_parse. A callback that returned anything
        // but 0 would stop the parse.
        parser.enter_block = [](MD_BLOCKTYPE t, void* d, void* self) { return static_cast<Reader*>(self)->enter(t, d); };
        parser.leave_block = [](MD_BLOCKTYPE t, void*, void* self) { return static_cast<Reader*>(self)->leave(t); };
        parser.enter_span = [](MD_SPANTYPE t, void* d, void* self) { return static_cast<Reader*>(self)->enterSpan(t, d); };
        parser.leave_span = [](MD_SPANTYPE t, void*, void* self) { return static_cast<Reader*>(self)->leaveSpan(t); };
        parser.text = [](MD_TEXTTYPE t, const MD_CHAR* s, MD_SIZE n, void* self) {
            return static_cast<Reader*>(self)->text(t, s, n);
        };
        // The stack of open blocks starts with the document, which leave() does not pop, so top()
        // has a block to return throughout the parse.
        open_ = {0};
        if (md_parse(src_.data(), MD_SIZE(src_.size()), &parser, this) != 0) return false;
        // Anchors after the last text mark no line: they are not kept.
        if (pending_ >= 0) {
            // A waiting group is the last one made, and its names are the last ones in
            // htmlAnchors_, because a new group starts only when none waits. Cutting both tails
            // removes just these and leaves the other indexes valid.
            htmlAnchors_.resize(htmlAnchors_.size() - anchorGroups_.back().size());
            anchorGroups_.pop_back();
        }
        return true;
    }

    std::vector<Block> blocks_;
    std::vector<Link> links_;
    std::vector<std::string> htmlAnchors_;          // in document order
    std::vector<std::vector<size_t>> anchorGroups_; // those on one spot, by index
    StandIns standIns_;
    // The pieces of HTML left out: one for a whole HTML block, one for each inline tag.
    long html_ = 0;
    SourcePlace firstHtml_;

private:
    // The reference is good only until the next add(), which may move the vector.
    Block& top() { return blocks_[open_.back()]; }

    // Appends a block as the last child of the innermost open one and opens it. Children are thus
    // in document order, and a parent's index is smaller than its children's.
    size_t add(Block b) {
        // md4c sends no end for a paragraph made by leaf(), so the next block closes it. In a
        // tight item with a list below its text, the inner list becomes a sibling of that text,
        // not its child.
        if (top().kind == Kind::Paragraph && top().implicit) open_.pop_back();
        blocks_.push_back(std::move(b));
        const size_t k = blocks_.size() - 1;
        // The parent is looked up by index after the push_back, since that call may have moved the
        // blocks.
        blocks_[open_.back()].children.push_back(k);
        open_.push_back(k);
        return k;
    }

    int enter(MD_BLOCKTYPE type, void* detail) {
        switch (type) {
        case MD_BLOCK_DOC: break;
        case MD_BLOCK_QUOTE: add(Block{Kind::Quote}); break;
        case MD_BLOCK_UL: {
            Block b{Kind::Bullets};
            b.tight = static_cast<MD_BLOCK_UL_DETAIL*>(detail)->is_tight;
            add(std::move(b));
            break;
        }
        case MD_BLOCK_OL: {
            auto* d = static_cast<MD_BLOCK_OL_DETAIL*>(detail);
            Block b{Kind::Numbers};
            b.tight = d->is_tight;
            b.start = d->start;
            add(std::move(b));
            break;
        }
        case MD_BLOCK_LI: {
            auto* d = static_cast<MD_BLOCK_LI_DETAIL*>(detail);
            Block b{Kind::Item};
            b.task = d->is_task;
            b.checked = d->is_task && (d->task_mark == 'x' || d->task_mark == 'X');
            add(std::move(b));
            break;
        }
        case MD_BLOCK_HR: add(Block{Kind::Rule}); break;
        case MD_BLOCK_H: {
            Block b{Kind::Heading};
            b.level = int(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
            add(std::move(b));
            break;
        }
        case MD_BLOCK_CODE: add(Block{Kind::Code}); break;
        // HTML makes no block. While inHtml_ is set, text() only searches the text for anchors.
        // The place is not known yet, so nullptr leaves it to the first text inside.
        case MD_BLOCK_HTML:
            inHtml_++;
            countHtml(nullptr);
            break;
        case MD_BLOCK_P: add(Block{Kind::Paragraph}); break;
        case MD_BLOCK_TABLE: add(Block{Kind::Table}); break;
        // The head and body of a table make no blocks either; they only set the flag each row
        // copies.
        case MD_BLOCK_THEAD: inHead_ = true; break;
        case MD_BLOCK_TBODY: inHead_ = false; break;
        case MD_BLOCK_TR: {
            Block b{Kind::Row};
            b.head = inHead_;
            add(std::move(b));
            break;
        }
        case MD_BLOCK_TH:
        case MD_BLOCK_TD: {
            Block b{Kind::TableCell};
            b.align = static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align;
            add(std::move(b));
            break;
        }
        }
        return 0;
    }

    // Must pop exactly what enter() pushed, so the types that added no block return early.
    int leave(MD_BLOCKTYPE type) {
        if (type == MD_BLOCK_DOC || type == MD_BLOCK_THEAD || type == MD_BLOCK_TBODY) return 0;
        if (type == MD_BLOCK_HTML) {
            inHtml_--;
            return 0;
        }
        // The end of a tight item closes two blocks: first the paragraph leaf() made for its text,
        // then the item itself.
        if (top().kind == Kind::Paragraph && top().implicit) open_.pop_back();
        if (open_.size() > 1) open_.pop_back();
        return 0;
    }

    // The block text goes to: a tight item's text gets a paragraph of its own.
    Block& leaf() {
        // A heading, a code block or a table cell on top is returned as it is. The new paragraph
        // stays open, so further text and spans of the same item go on in it.
        if (isContainer(top().kind)) {
            Block b{Kind::Paragraph};
            b.implicit = true;
            add(std::move(b));
        }
        return top();
    }

    int enterSpan(MD_SPANTYPE type, void* detail) {
        switch (type) {
        // Depths rather than flags: style_() sets a bit for any depth other than 0.
        case MD_SPAN_EM: italic_++; break;
        case MD_SPAN_STRONG: bold_++; break;
        case MD_SPAN_DEL: struck_++; break;
        case MD_SPAN_A: {
            auto* d = static_cast<MD_SPAN_A_DETAIL*>(detail);
            std::string href = attribute(d->href);
            // Remembers the index of the first cell the link's words will take, so that leaveSpan
            // can find them. leaf() is called here even before any text, to have the paragraph
            // those cells go into.
            spans_.push_back(Span{leaf().text.size(), int(links_.size()), href});
            links_.push_back(Link{href, line_, column_});
            break;
        }
        case MD_SPAN_IMG:
            // The image's alternative text arrives as ordinary text between this and the "]", and
            // its address is not written: ![cat](c.png) gives "[image: cat]".
            put(leaf(), "[image: ");
            image_++;
            break;
        default: break;
        }
        return 0;
    }

    int leaveSpan(MD_SPANTYPE type) {
        switch (type) {
        case MD_SPAN_EM: italic_--; break;
        case MD_SPAN_STRONG: bold_--; break;
        case MD_SPAN_DEL: struck_--; break;
        case MD_SPAN_A: {
            if (spans_.empty()) break;
            Span s = spans_.back();
            spans_.pop_back();
            Cells& cells = leaf().text;
            if (!s.href.empty() && s.href[0] == '#') {
                // A link to a heading: its cells carry it, its marker before the first word.
                bool started = false;
                // Blanks inside the link carry it too, so that emit sees one unbroken run. Only
                // the first cell that is no blank gets linkStart, so a link that leads nowhere is
                // counted once even when it wraps over several lines.
                for (size_t k = s.first; k < cells.size(); k++) {
                    cells[k].link = s.link;
                    if (!started && cells[k].code != ' ' && !cells[k].hardBreak) {
                        cells[k].linkStart = started = true;
                    }
                }
                break;
            }
            // Any other: its text, then the address, unless the text is the address.
            std::string shown;
            // The words and the address are compared as CP437 codes, since the cells no longer
            // hold the UTF-8 text.
            for (size_t k = s.first; k < cells.size(); k++) shown += char(cells[k].code);
            std::string address;
            for (size_t i = 0; i < s.href.size();) {
                char32_t ch;
                size_t n = decodeUtf8(s.href, i, ch);
                if (n == 0) {
                    ch = '?';
                    n = 1;
                }
                appendCp437(ch, address);
                i += n;
            }
            // An address equal to the words would only repeat them, and an empty one has nothing
            // to show.
            if (address.empty() || address == shown) break;
            // An address by itself (an autolink) stands as the address, so
            // that the page makes it a link: "mailto:" before a bare e-mail one.
            if (address == "mailto:" + shown) {
                int anchors = -1; // an HTML anchor on the words goes to the address
                for (size_t k = s.first; k < cells.size(); k++)
                    if (anchors < 0) anchors = cells[k].anchors;
                // The words are replaced by the full address in the current style. The resize
                // drops the cells and any HTML anchor on them, which is why the anchor was looked
                // up first.
                cells.resize(s.first);
                for (char c : address) cells.push_back(styled(uint8_t(c)));
                if (cells.size() > s.first) cells[s.first].anchors = anchors;
                break;
            }
            // The address and its brackets are written without style: the depths are packed into
            // bits, set to zero, and set again from the bits after the ">".
            const uint8_t style = style_();
            struck_ = bold_ = italic_ = 0;
            put(leaf(), " <");
            for (char c : address) leaf().text.push_back(Cell{uint8_t(c)});
            put(leaf(), ">");
            restoreStyle(style);
            break;
        }
        case MD_SPAN_IMG:
            put(leaf(), "]");
            image_--;
            break;
        default: break;
        }
        return 0;
    }

    int text(MD_TEXTTYPE type, const MD_CHAR* s, MD_SIZE n) {
        // Comes first so that every branch below works with the place of this text.
        place(s);
        if (inHtml_ || type == MD_TEXT_HTML) {
            // Its anchors stand on the line of the next text that is shown.
            for (std::string& name : htmlAnchorNames(std::string(s, n))) {
                // Anchors that follow one another with no shown text between them share a group,
                // and so land on the same line. Groups store indexes, as the record's names are
                // only settled by the layout.
                if (pending_ < 0) {
                    pending_ = int(anchorGroups_.size());
                    anchorGroups_.emplace_back();
                }
                anchorGroups_[size_t(pending_)].push_back(htmlAnchors_.size());
                htmlAnchors_.push_back(std::move(name));
            }
            // Inline HTML is counted here, while a block was counted when it was entered. If the
            // first piece was a block, its line is still 0 and its first text supplies the place.
            if (type == MD_TEXT_HTML && !inHtml_) countHtml(s);
            else if (html_ == 1 && firstHtml_.line == 0) firstHtml_ = SourcePlace{line_, column_};
            return 0;
        }
        if (top().kind == Kind::Code) {
            // Each open block without a line takes this one, so a list, its first item and that
            // item's paragraph all get the line of the first text in them.
            for (size_t k : open_)
                if (blocks_[k].line == 0) blocks_[k].line = line_;
            // Code stays UTF-8 until Layout::code, which expands tabs and converts the characters
            // line by line. The three bytes are U+FFFD, the replacement character.
            if (type == MD_TEXT_NULLCHAR) top().code += "\xEF\xBF\xBD";
            else top().code.append(s, n);
            return 0;
        }
        // Called before the loop below, so that a paragraph it opens is already on the stack and
        // gets its line as well.
        Block& b = leaf();
        for (size_t k : open_)
            if (blocks_[k].line == 0) blocks_[k].line = line_;
        switch (type) {
        case MD_TEXT_BR: {
            Cell c;
            c.hardBreak = true;
            b.text.push_back(c);
            return 0;
        }
        case MD_TEXT_SOFTBR:
            // A line end inside a paragraph is a plain blank at which wrap may break again. In a
            // heading it also counts for the name: "a" and "b" on two lines give "a-b".
            b.text.push_back(styled(' '));
            if (b.kind == Kind::Heading) b.slugText += ' ';
            return 0;
        case MD_TEXT_NULLCHAR: put(b, std::string(1, '?')); return 0;
        case MD_TEXT_ENTITY: {
            std::string e(s, n);
            // An entity not known here is shown as it was written. A known one goes back through
            // UTF-8, so that it gets the same CP437 conversion and the same part in a heading's
            // name as typed text.
            char32_t ch = entityChar(e);
            if (ch == 0) {
                putUtf8(b, e);
            } else {
                std::string u;
                appendUtf8(u, ch);
                putUtf8(b, u);
            }
            return 0;
        }
        // Inline code comes this way too and gets no style of its own.
        default: putUtf8(b, std::string(s, n)); return 0;
        }
    }

    uint8_t style_() const {
        // Struck-out text is shown underlined.
        return uint8_t((bold_ ? kBold : 0) | (italic_ ? kItalic : 0) | (struck_ ? kUnderline : 0));
    }
    void restoreStyle(uint8_t s) {
        bold_ = s & kBold ? 1 : 0;
        italic_ = s & kItalic ? 1 : 0;
        struck_ = s & kUnderline ? 1 : 0;
    }
    Cell styled(uint8_t code) const {
        Cell c;
        c.code = code;
        c.style = style_();
        return c;
    }
    // Bytes of CP437 as they are.
    void put(Block& b, const std::string& bytes) {
        for (char c : bytes) {
            b.text.push_back(styled(uint8_t(c)));
            // Waiting anchors go on the first cell that is no blank, because wrap drops blanks at
            // the ends of lines and an anchor on one could be lost with it.
            if (pending_ >= 0 && c != ' ') {
                b.text.back().anchors = pending_;
                pending_ = -1;
            }
        }
    }
    // UTF-8 text, each character as its CP437 form.
    void putUtf8(Block& b, const std::string& text) {
        // The name is made from the text as written, so a letter with no CP437 form still counts
        // in it.
        if (b.kind == Kind::Heading) b.slugText += text;
        std::string form;
        int column = column_;
        for (size_t i = 0; i < text.size();) {
            char32_t ch;
            size_t n = decodeUtf8(text, i, ch);
            // A malformed byte is shown as the replacement character and passed alone, so the loop
            // moves on by at least one byte each time.
            if (n == 0) {
                ch = 0xFFFD;
                n = 1;
            }
            form.clear();
            // A line end or tab inside a text becomes one blank. Where appendCp437 returns false,
            // the character is noted with its place for the report at the end.
            if (ch == '\n' || ch == '\t') form = " ";
            else if (!appendCp437(ch, form)) standIns_.add(ch, form, line_, column);
            put(b, form);
            i += n;
            column++;
        }
    }

    std::string attribute(const MD_ATTRIBUTE& a) {
        std::string s;
        // md4c splits an attribute into pieces and gives one more offset than there are pieces,
        // equal to the size; that offset ends the loop. "a&amp;b" has three pieces and gives
        // "a&b".
        for (unsigned k = 0; a.substr_offsets && a.substr_offsets[k] < a.size; k++) {
            std::string piece(a.text + a.substr_offsets[k], a.substr_offsets[k + 1] - a.substr_offsets[k]);
            if (a.substr_types[k] == MD_TEXT_ENTITY) {
                if (char32_t ch = entityChar(piece)) {
                    piece.clear();
                    appendUtf8(piece, ch);
                }
            } else if (a.substr_types[k] == MD_TEXT_NULLCHAR) {
                piece = "?";
            }
            s += piece;
        }
        return s;
    }

    // Where a text of md4c's stands, when it is in the source.
    void place(const MD_CHAR* s) {
        // md4c may hand over strings of its own, for a line end for example. Those have no place
        // in the source, so the last known place stands.
        if (!s || s < src_.data() || s >= src_.data() + src_.size()) return;
        const size_t at = size_t(s - src_.data());
        auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), at);
        line_ = int(next - lineStarts_.begin());
        column_ = int(at - *(next - 1)) + 1;
    }

    void countHtml(const MD_CHAR* s) {
        if (html_++ == 0) {
            firstHtml_ = SourcePlace{0, 1};
            if (s) firstHtml_ = SourcePlace{line_, column_};
        }
    }

    struct Span {
        size_t first;
        int link;
        std::string href;
    };

    const std::string& src_;
    std::vector<size_t> lineStarts_;
    // The path from the document down to the innermost open block, as indexes.
    std::vector<size_t> open_;
    std::vector<Span> spans_;
    int line_ = 1, column_ = 1;
    int bold_ = 0, italic_ = 0, struck_ = 0, image_ = 0, inHtml_ = 0;
    int pending_ = -1; // the group of HTML anchors that waits for a text
    bool inHead_ = false;
};

// The name the record keeps for a heading the web names `web`: the ASCII
// name characters as they are, a Latin letter without its accent, nothing
// of any other character, cut to the longest name; "section" for what
// leaves no name (pandoc's word for it), before digits alone.
std::string fittedName(const std::string& web) {
    std::string name;
    // The length is tested before each character. One that gives nothing, or a malformed byte, is
    // stepped over without ending the name.
    for (size_t i = 0; i < web.size() && name.size() < kLongestAnchorName;) {
        char32_t ch;
        size_t n = decodeUtf8(web, i, ch);
        if (n == 0) n = 1;
        else if (ch < 0x80 && isAnchorNameChar(char(ch))) name += char(ch);
        else if (char letter = letterWithoutAccent(ch)) name += char(letter >= 'A' && letter <= 'Z' ? letter + 32 : letter);
        i += n;
    }
    // What is left may be empty or not allowed as a name: "2024" becomes "section-2024". The
    // result is cut again because the prefix has made it longer. It may still equal another
    // heading's name, which nameHeadings settles.
    if (!isAnchorName(name)) name = (name.empty() ? "section" : "section-" + name).substr(0, kLongestAnchorName);
    return name;
}

// A fragment as written in a link: %XX escapes are its UTF-8 bytes.
std::string unescaped(const std::string& s) {
    std::string out;
    auto hexValue = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    for (size_t i = 0; i < s.size(); i++) {
        // A "%" without two hexadecimal digits after it stays as it is, so "100%" is unchanged.
        // "caf%C3%A9" gives the two UTF-8 bytes of the accented letter, the same bytes headingSlug
        // writes.
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += char(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A code of the record as the readable form writes it.
void appendReadable(std::string& s, uint8_t code) {
    // "{" opens a code in the readable form, so one that belongs to the text is doubled. Codes
    // outside printable ASCII are written as their glyphs in UTF-8.
    if (code == '{') s += "{{";
    else if (code >= 0x20 && code < 0x7F) s += char(code);
    else appendUtf8(s, cp437::glyph(code));
}

// The width of the widest line if only the author's breaks were kept: lines of 2 and 3 cells give
// 3, not 5.
size_t widthOf(const Cells& cells) {
    size_t w = 0, widest = 0;
    for (const Cell& c : cells) {
        if (c.hardBreak) w = 0;
        else widest = std::max(widest, ++w);
    }
    return widest;
}

bool breaksAt(const Cell& c) {
    return c.code == ' ' && !c.keep && !c.hardBreak;
}

// Lines of at most `width` columns, broken at blanks (a word longer than
// that is cut) and where the author broke them.
std::vector<Cells> wrap(const Cells& cells, size_t width) {
    // Fills each line with as many words as fit. There is at least one line even for no cells, and
    // callers count on it: an empty heading still gets its anchor written and an empty table cell
    // its row. The width must be at least 1.
    std::vector<Cells> lines(1);
    size_t i = 0;
    while (i < cells.size()) {
        if (cells[i].hardBreak) {
            lines.emplace_back();
            i++;
            continue;
        }
        if (breaksAt(cells[i])) {
            // Blanks at the start of a line are dropped; those between words stay as many as they
            // are, until a break falls on them.
            if (!lines.back().empty()) lines.back().push_back(cells[i]);
            i++;
            continue;
        }
        // A word runs to the next blank that may break, so blanks marked keep hold their
        // neighbours together.
        size_t end = i;
        while (end < cells.size() && !breaksAt(cells[end]) && !cells[end].hardBreak) end++;
        Cells& line = lines.back();
        size_t used = line.size();
        while (used > 0 && breaksAt(line[used - 1])) used--;
        const size_t word = end - i;
        // The line's trailing blanks count towards the width, and are cut off if the word moves
        // down. At width 10, "hello " is 6 cells and "world" 5; 11 is too many, so the line ends
        // as "hello" and the word starts a new one.
        if (line.size() + word > width && used > 0) {
            line.resize(used);
            lines.emplace_back();
        }
        for (size_t k = i; k < end; k++) {
            // Cuts a word longer than the whole width into pieces of that width.
            if (lines.back().size() == width) lines.emplace_back();
            lines.back().push_back(cells[k]);
        }
        i = end;
    }
    for (Cells& line : lines)
        while (!line.empty() && breaksAt(line.back())) line.pop_back();
    return lines;
}

Cells cellsOf(const std::string& codes, uint8_t style = 0) {
    Cells cells;
    for (char c : codes) {
        Cell cell;
        cell.code = uint8_t(c);
        cell.style = style;
        cells.push_back(cell);
    }
    return cells;
}

// The blocks laid out as readable-form lines.
class Layout {
public:
    Layout(const Reader& r, const std::string& file, bool strict, Diagnostics& out)
        : blocks_(r.blocks_), links_(r.links_), htmlAnchors_(r.htmlAnchors_), anchorGroups_(r.anchorGroups_),
          file_(file), strict_(strict), out_(out) {
        // Must run before any line is written, as emit reads the names and link targets by index.
        nameHeadings();
    }

    std::string body;
    // One entry for each line of body, the Markdown line it came from. Whatever adds a line end to
    // body must add an entry here.
    std::vector<int> sourceLine;
    int firstTitle = -1; // the first level-1 heading

    void run() {
        children(0, true);
        reportCount(file_, strict_, cutCode_, firstCut_.line, firstCut_.column,
                    cutCode_ == 1 ? "line of code wider than the screen, cut at its edge"
                                  : "lines of code wider than the screen, cut at its edge",
                    out_);
        // Passes false where the cut code above passes strict_, so a link to no heading is
        // reported the same way in either mode.
        reportCount(file_, false, lostLinks_, firstLost_.line, firstLost_.column,
                    lostLinks_ == 1 ? "link to no heading of this text, shown as its words"
                                    : "links to no heading of this text, shown as their words",
                    out_);
        if (renamed_)
            out_.push_back(Diagnostic{
                file_, renamedLine_, 1, true,
                decimal(renamed_) + (renamed_ == 1 ? " anchor is" : " anchors are") +
                    " named otherwise than on the web, for a name here is ASCII letters, digits, - _ and . (at "
                    "most " + decimal((long long)kLongestAnchorName) + ", not digits alone nor line-N): the first, \"" +
                    renamedFrom_ + "\", is \"" + renamedTo_ + "\"; this text's links reach it, and the page's "
                    "address names it #" + renamedTo_});
    }

    const Block* titleHeading() const { return firstTitle < 0 ? nullptr : &blocks_[size_t(firstTitle)]; }

private:
    // What one enclosing quote or list item puts before its lines. An item has "1. " before its
    // first line and three blanks before the rest; used records that the first has been written.
    struct Frame {
        std::string first, rest; // CP437 codes, as wide as each other
        bool used = false;
    };

    // GitHub's names, a second of the same name with -1, -2, ...; the
    // heading each link to "#name" leads to; and the name the record keeps
    // for each: the web's where it is a name of the record, else the
    // nearest one that no other heading has.
    void nameHeadings() {
        // Headings and HTML anchors share one table, headings first. web, recordName_ and the
        // indexes in headingOf_ all refer to it.
        std::map<std::string, int> uses;
        std::vector<std::string> web;
        std::vector<int> lines;
        for (size_t k = 0; k < blocks_.size(); k++) {
            if (blocks_[k].kind != Kind::Heading) continue;
            if (blocks_[k].level == 1 && firstTitle < 0) firstTitle = int(k);
            std::string slug = headingSlug(blocks_[k].slugText);
            // The second "Setup" finds a count of 1 and becomes "setup-1", the third "setup-2".
            int n = uses[slug]++;
            std::string name = n ? slug + "-" + decimal(n) : slug;
            // emplace leaves an existing entry alone, so the first holder of a name keeps it.
            // Headings "a", "a" and "a-1" give "a", "a-1" and "a-1", and a link to "#a-1" leads to
            // the second.
            if (!name.empty()) headingOf_.emplace(name, headingCount_); // "#" alone is the document's top
            headingIndex_[k] = headingCount_++;
            web.push_back(name);
            lines.push_back(blocks_[k].line);
        }
        // The anchors the author wrote in HTML follow the headings in the
        // one table; their names come first, as the author wrote them.
        const size_t firstHtml = headingCount_;
        for (const std::string& name : htmlAnchors_) {
            web.push_back(name);
            lines.push_back(0);
        }
        // Goes backwards and overwrites, so of several HTML anchors with one name the first wins,
        // and an HTML anchor wins over a heading of the same name.
        for (size_t a = htmlAnchors_.size(); a-- > 0;) headingOf_.insert_or_assign(htmlAnchors_[a], firstHtml + a);
        std::set<std::string> taken;
        recordName_.assign(web.size(), "");
        // Names are given out in three rounds: HTML anchors that can keep theirs, then headings
        // that can, and last a fitted name for the rest. Nobody thus loses a usable name to one
        // that had to be made up.
        for (size_t h = web.size() - htmlAnchors_.size(); h < web.size(); h++)
            if (isAnchorName(web[h]) && taken.insert(web[h]).second) recordName_[h] = web[h];
        for (size_t h = 0; h < web.size(); h++)
            if (recordName_[h].empty() && isAnchorName(web[h]) && taken.insert(web[h]).second) recordName_[h] = web[h];
        for (size_t h = 0; h < web.size(); h++) {
            if (!recordName_[h].empty()) continue;
            const std::string base = fittedName(web[h]);
            std::string name = base;
            // Tries "-1", "-2" and so on until the name is new. The base is shortened by the
            // length of the suffix, so the whole stays within the longest name.
            for (int n = 1; !taken.insert(name).second; n++) {
                const std::string suffix = "-" + decimal(n);
                name = base.substr(0, kLongestAnchorName - suffix.size()) + suffix;
            }
            recordName_[h] = name;
            if (renamed_++ == 0) {
                renamedFrom_ = web[h];
                renamedTo_ = name;
                renamedLine_ = lines[h] ? lines[h] : 1;
            }
        }
        for (const Link& l : links_) {
            int target = -1;
            if (!l.href.empty() && l.href[0] == '#') {
                std::string name = unescaped(l.href.substr(1));
                auto found = headingOf_.find(name);
                if (found == headingOf_.end()) {
                    // A second try in ASCII lower case, as the names of headings are lower case:
                    // "#Setup" finds "setup". The name as written goes first, since HTML anchors
                    // keep their capitals.
                    std::string lower = name;
                    for (char& c : lower)
                        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
                    found = headingOf_.find(lower);
                }
                if (found != headingOf_.end()) target = int(found->second);
            }
            // Pushed for every link, with -1 for a web address or an unknown name, so that the
            // index stays the one in Cell::link.
            linkTarget_.push_back(target);
        }
    }

    size_t prefixWidth() const {
        size_t w = 0;
        for (const Frame& f : frames_) w += f.rest.size();
        return w;
    }
    // At least 20, because push() keeps the prefixes within kDeepestPrefix. wrap and rule lines
    // rely on this never reaching 0.
    size_t room() const { return kColumns - prefixWidth(); }

    void push(std::string first, std::string rest) {
        // Nested too deep: no further indent (nor marker, nor bar).
        if (prefixWidth() + rest.size() > kDeepestPrefix) first = rest = std::string();
        // A frame is pushed even when its texts were emptied, so that each caller's pop_back stays
        // in balance. With 58 columns taken, a marker of 2 still fits and "10. " does not.
        frames_.push_back(Frame{first, rest, false});
    }

    void blankIfDue() {
        // No blank line is written at the top of the body, though the request is cleared all the
        // same.
        if (blankDue_ && !body.empty()) {
            std::string line;
            // Uses the continuing prefix and leaves the frames unused, so a quote's bar runs
            // through the blank line while an item's marker still waits for its first text.
            for (const Frame& f : frames_) line += f.rest;
            while (!line.empty() && line.back() == ' ') line.pop_back();
            for (char c : line) appendReadable(body, uint8_t(c));
            body += '\n';
            sourceLine.push_back(line_);
        }
        blankDue_ = false;
    }

    // One line: the frames' prefixes, then the cells with their style codes
    // and link markers; styles end with the line, as a page draws them.
    void emit(const Cells& cells, const std::string& anchor = "") {
        // A blank line asked for earlier has to come out before anything of this line is added to
        // body.
        blankIfDue();
        body += anchor;
        // The names of the HTML anchors are the tail of recordName_, so an index into htmlAnchors_
        // is moved by the number of headings. Anchors from anywhere on the line are written at its
        // start, before the prefixes.
        const size_t firstHtml = recordName_.size() - htmlAnchors_.size();
        for (const Cell& c : cells)
            if (c.anchors >= 0)
                for (size_t a : anchorGroups_[size_t(c.anchors)]) body += "{anchor " + recordName_[firstHtml + a] + "}";
        for (Frame& f : frames_) {
            for (char c : f.used ? f.rest : f.first) appendReadable(body, uint8_t(c));
            f.used = true;
        }
        uint8_t style = 0;
        for (size_t i = 0; i < cells.size(); i++) {
            const Cell& c = cells[i];
            // -1 for plain text, and also for a link whose heading was not found; such words are
            // written like any others.
            const int target = c.link >= 0 ? linkTarget_[size_t(c.link)] : -1;
            // The count goes up only if the tests before it hold, that is at the first cell of a
            // lost link. The first one's place is kept for the report.
            if (c.linkStart && c.link >= 0 && target < 0 && lostLinks_++ == 0)
                firstLost_ = SourcePlace{links_[size_t(c.link)].line, links_[size_t(c.link)].column};
            if (c.menuMark && target >= 0) {
                // A menu line: the marker right after its digit, the rest of the line its words.
                setStyle(style, 0);
                body += headingLink(size_t(target));
            } else if (target >= 0 && !c.menuMark && c.code != ' ') {
                // A link in running text: its words on this line, from here
                // to its last cell that is no blank, carry it in the
                // record's own style for them, and take no other.
                size_t last = i;
                bool brace = false;
                // The run ends with the line at the latest, so a link that wraps gets a marker on
                // each of its lines. Blanks at the end of the run are left outside the link.
                for (size_t k = i; k < cells.size() && cells[k].link == c.link; k++) {
                    if (cells[k].code != ' ') last = k;
                    brace = brace || cells[k].code == '{';
                }
                setStyle(style, 0);
                body += headingLink(size_t(target));
                // Words that hold a "{" could read as a token's end: the
                // marker alone before them, the rest of the line its words.
                if (brace && isDigit(c.code)) body += "{/b}"; // not the number's
                for (; i <= last; i++) appendReadable(body, cells[i].code);
                if (!brace) body += "{/link}";
                // i already stands past the last cell written, and the loop's own step would skip
                // one more.
                i--;
                continue;
            }
            if (c.style != style) setStyle(style, c.style);
            appendReadable(body, c.code);
        }
        setStyle(style, 0);
        body += '\n';
        sourceLine.push_back(line_);
    }

    void setStyle(uint8_t& from, uint8_t to) {
        static constexpr struct {
            uint8_t bit;
            const char *on, *off;
        } kStyles[] = {{kBold, "{b}", "{/b}"}, {kItalic, "{i}", "{/i}"}, {kUnderline, "{u}", "{/u}"}};
        // Any "off" code draws in the text colour: the styles that stay are
        // turned on again after it.
        const bool offs = (from & ~to) != 0;
        for (const auto& s : kStyles)
            if ((from & s.bit) && !(to & s.bit)) body += s.off;
        for (const auto& s : kStyles)
            if ((to & s.bit) && (offs || !(from & s.bit))) body += s.on;
        from = to;
    }

    void children(size_t k, bool spaced) {
        bool first = true;
        for (size_t child : blocks_[k].children) {
            // Only asks for a blank line; the next line written brings it. Nothing is thus left
            // hanging after the last block.
            if (!first && spaced) blankDue_ = true;
            first = false;
            block(child);
        }
    }

    void block(size_t k) {
        const Block& b = blocks_[k];
        // A block without text keeps the line of what came before it.
        if (b.line) line_ = b.line;
        switch (b.kind) {
        case Kind::Document:
        case Kind::Row:
        case Kind::TableCell:
        case Kind::Item: children(k, true); break;
        case Kind::Quote:
            // Has to be written before the push, or the blank line would get the new bar.
            blankIfDue(); // the blank line before a quote is outside its bar
            push(std::string{char(kBar), ' '}, std::string{char(kBar), ' '});
            children(k, true);
            frames_.pop_back();
            break;
        case Kind::Bullets:
        case Kind::Numbers: list(k); break;
        case Kind::Rule: emit(Cells(room(), Cell{kRule})); break;
        case Kind::Heading: heading(k); break;
        case Kind::Code: code(b); break;
        case Kind::Paragraph:
            for (const Cells& line : wrap(b.text, room())) emit(line);
            break;
        case Kind::Table: table(k); break;
        }
    }

    void heading(size_t k) {
        const Block& b = blocks_[k];
        Cells text = b.text;
        // Bold is added to what the words have already, so italic words in a heading stay italic
        // as well.
        for (Cell& c : text) c.style |= kBold;
        std::string anchor = "{anchor " + recordName_[headingIndex_.at(k)] + "}";
        for (const Cells& line : wrap(text, room())) {
            // Only the first line of a wrapped heading carries the anchor.
            emit(line, anchor);
            anchor.clear();
        }
        if (b.level <= 2) emit(Cells(room(), Cell{b.level == 1 ? kDoubleRule : kRule}));
    }

    void code(const Block& b) {
        std::string text = b.code;
        // The last line end closes the last line; left in, it would add an empty line to each
        // block.
        if (!text.empty() && text.back() == '\n') text.pop_back();
        int line = b.line ? b.line : line_;
        size_t from = 0;
        // "<=" so that an empty text still gives one line, and so does an empty last line. After
        // the last line from is size + 1, which ends the loop.
        while (from <= text.size()) {
            size_t end = text.find('\n', from);
            if (end == std::string::npos) end = text.size();
            std::string codes = "    ", form;
            int column = 1;
            for (size_t i = from; i < end;) {
                char32_t ch;
                size_t n = decodeUtf8(text, i, ch);
                if (n == 0) {
                    ch = 0xFFFD;
                    n = 1;
                }
                // A tab fills up to the next multiple of 8, counted without the four blanks of
                // indent, and gives at least one blank. After "ab" codes holds 6 and grows to 12,
                // which is column 8 of the code.
                if (ch == '\t') {
                    do codes += ' ';
                    while ((codes.size() - 4) % 8);
                } else if (ch != '\r') {
                    form.clear();
                    if (!appendCp437(ch, form)) standIns_.add(ch, form, line, column);
                    codes += form;
                }
                i += n;
                column++;
            }
            if (codes.size() > room()) {
                // The first column lost, counted in the code: with 80 columns of room, 4 go to the
                // indent, 76 are shown and the 77th is cut, 80 - 3.
                if (cutCode_++ == 0) firstCut_ = SourcePlace{line, int(room()) - 3};
                codes.resize(room());
            }
            while (codes.size() > 0 && codes.back() == ' ') codes.pop_back();
            // Each line of code has a Markdown line of its own, so line_ moves with it instead of
            // staying at the block's start.
            line_ = line++;
            emit(cellsOf(codes));
            from = end + 1;
        }
    }

    // A list whose items are all links to headings, and their lists the
    // same, is a menu: its first nine lines start with their digits.
    bool isMenu(size_t k) const {
        const Block& items = blocks_[k];
        if (items.children.empty()) return false;
        for (size_t item : items.children) {
            const Block& it = blocks_[item];
            if (it.children.empty() || it.task) return false;
            // The item must start with a paragraph, and menu() relies on this test when it takes
            // the first child without looking.
            const Block& p = blocks_[it.children[0]];
            if (p.kind != Kind::Paragraph) return false;
            int link = -1;
            // Blanks around the link are allowed. Any other cell outside it, even a full stop, or
            // a second link makes this an ordinary list.
            for (const Cell& c : p.text) {
                if (c.link < 0 && c.code == ' ') continue;
                if (c.link < 0 || (link >= 0 && c.link != link)) return false;
                link = c.link;
            }
            // A link to the web or to no heading has no target, and one such item rules out the
            // whole list.
            if (link < 0 || linkTarget_[size_t(link)] < 0) return false;
            for (size_t n = 1; n < it.children.size(); n++) {
                const Block& sub = blocks_[it.children[n]];
                if ((sub.kind != Kind::Bullets && sub.kind != Kind::Numbers) || !isMenu(it.children[n])) return false;
            }
        }
        return true;
    }

    void menu(size_t k, size_t depth) {
        for (size_t item : blocks_[k].children) {
            const Block& it = blocks_[item];
            const Block& p = blocks_[it.children[0]];
            line_ = p.line ? p.line : line_;
            Cells cells = cellsOf(std::string(depth * 2, ' '));
            // The count runs on through the inner lists and is reset only by list(), so the digits
            // 1 to 9 go to the first nine items in reading order and later ones get a bullet.
            const bool labelled = menuLines_ < 9;
            Cell label;
            label.code = labelled ? uint8_t('1' + menuLines_) : kBullet;
            cells.push_back(label);
            menuLines_++;
            Cell blank;
            // Ties the digit to the first word, so that wrap cannot put them on different lines.
            // menuMark has emit write the link's marker just before this blank.
            blank.keep = true;
            blank.menuMark = true;
            size_t at = 0;
            while (at < p.text.size() && p.text[at].code == ' ' && p.text[at].link < 0) at++;
            blank.link = at < p.text.size() ? p.text[at].link : -1;
            cells.push_back(blank);
            for (size_t n = at; n < p.text.size(); n++) {
                Cell c = p.text[n];
                c.linkStart = false;
                c.link = -1; // the menu's marker before them carries their link
                cells.push_back(c);
            }
            for (const Cells& line : wrap(cells, room())) emit(line);
            for (size_t n = 1; n < it.children.size(); n++) menu(it.children[n], depth + 1);
        }
    }

    // Tries the menu form first; otherwise each item is laid out inside a frame that holds its
    // marker.
    void list(size_t k) {
        const Block& items = blocks_[k];
        if (isMenu(k)) {
            menuLines_ = 0;
            menu(k, 0);
            return;
        }
        unsigned number = items.start;
        bool first = true;
        for (size_t item : items.children) {
            const Block& it = blocks_[item];
            // Items of a loose list are set apart by blank lines, and so are the blocks inside
            // them; a tight list has neither.
            if (!first && !items.tight) blankDue_ = true;
            first = false;
            std::string marker = items.kind == Kind::Numbers ? decimal((long long)number++) + ". "
                                                            : std::string{char(kBullet), ' '};
            if (it.task) marker += it.checked ? "[x] " : "[ ] ";
            // Written before line_ moves to the new item, so the blank line keeps the place of the
            // text above it.
            blankIfDue();
            // The blanks are as wide as the marker with its task box, so wrapped lines stand under
            // the first word: 4 for "10. ", 8 for "10. [x] ".
            push(marker, std::string(marker.size(), ' '));
            if (it.line) line_ = it.line;
            // An item with nothing in it still shows its marker.
            if (it.children.empty()) emit({});
            children(item, !items.tight);
            frames_.pop_back();
        }
    }

    void table(size_t k) {
        const Block& t = blocks_[k];
        size_t columns = 0;
        for (size_t row : t.children) columns = std::max(columns, blocks_[row].children.size());
        if (columns == 0) return;
        // Starts at 1 so that a column with no text still has a width wrap can work with.
        std::vector<size_t> natural(columns, 1);
        std::vector<MD_ALIGN> align(columns, MD_ALIGN_DEFAULT);
        for (size_t row : t.children)
            for (size_t c = 0; c < blocks_[row].children.size(); c++) {
                const Block& cell = blocks_[blocks_[row].children[c]];
                natural[c] = std::max(natural[c], widthOf(textOf(cell)));
                if (blocks_[row].head) align[c] = cell.align;
            }
        // Box lines take 3 columns a column and one more; each column at
        // least 3 wide (or its text, when narrower), the widest cut first.
        const size_t frame = 3 * columns + 1;
        // Thirteen columns of three or more characters need 3 * 13 + 1 + 39 = 79 and fit in 80;
        // fourteen need 85 and do not. Such a table is reported and none of it is written.
        size_t least = frame;
        for (size_t w : natural) least += std::min<size_t>(w, 3);
        if (least > room()) {
            out_.push_back(Diagnostic{file_, t.line, 1, false,
                                      "this table of " + decimal((long long)columns) + " columns is " +
                                          decimal((long long)least) + " columns wide at the least, and a line here "
                                          "holds " + decimal((long long)room()) +
                                          ": give it fewer columns, or write it as a list"});
            return;
        }
        std::vector<size_t> width = natural;
        size_t total = frame;
        for (size_t w : width) total += w;
        // Takes one column at a time from the widest, the leftmost of equals. Text widths of 60
        // and 50 in a room of 80 have 73 to share and end as 36 and 37. No column goes below 3
        // here, for the total has reached the least width by then, which was tested above.
        while (total > room()) {
            size_t widest = size_t(std::max_element(width.begin(), width.end()) - width.begin());
            width[widest]--;
            total--;
        }
        std::vector<std::vector<std::vector<Cells>>> rows;
        bool tall = false;
        for (size_t row : t.children) {
            std::vector<std::vector<Cells>> cells(columns);
            for (size_t c = 0; c < columns; c++) {
                if (c < blocks_[row].children.size()) {
                    Cells text = textOf(blocks_[blocks_[row].children[c]]);
                    if (blocks_[row].head)
                        for (Cell& cell : text) cell.style |= kBold;
                    cells[c] = wrap(text, width[c]);
                } else {
                    // A row with fewer cells than the widest is filled with empty ones, so that
                    // the box stays closed.
                    cells[c] = {Cells{}};
                }
                // One body cell of several lines is enough to draw rules between all rows; without
                // them it would be unclear where a row ends.
                if (cells[c].size() > 1 && !blocks_[row].head) tall = true;
            }
            rows.push_back(std::move(cells));
        }
        auto rule = [&](uint8_t left, uint8_t middle, uint8_t right) {
            Cells line = cellsOf(std::string(1, char(left)));
            for (size_t c = 0; c < columns; c++) {
                // Two more than the text's width, for the blank on either side of it.
                Cells run = cellsOf(std::string(width[c] + 2, char(kRule)));
                line.insert(line.end(), run.begin(), run.end());
                line.push_back(Cell{c + 1 < columns ? middle : right});
            }
            emit(line);
        };
        rule(0xDA, 0xC2, 0xBF);
        for (size_t r = 0; r < rows.size(); r++) {
            const Block& row = blocks_[t.children[r]];
            if (row.line) line_ = row.line;
            size_t height = 0;
            for (const auto& cell : rows[r]) height = std::max(height, cell.size());
            for (size_t l = 0; l < height; l++) {
                Cells line = cellsOf(std::string(1, char(kBar)));
                for (size_t c = 0; c < columns; c++) {
                    // A cell with fewer lines than the tallest in its row is filled with blanks
                    // down to the row's height.
                    Cells text = l < rows[r][c].size() ? rows[r][c][l] : Cells{};
                    size_t spare = width[c] - std::min(width[c], text.size());
                    // A centred text with 3 columns to spare gets 1 before it and 2 after, besides
                    // the blank on each side.
                    size_t before = align[c] == MD_ALIGN_RIGHT ? spare : align[c] == MD_ALIGN_CENTER ? spare / 2 : 0;
                    Cells pad = cellsOf(std::string(before + 1, ' '));
                    line.insert(line.end(), pad.begin(), pad.end());
                    line.insert(line.end(), text.begin(), text.end());
                    pad = cellsOf(std::string(spare - before + 1, ' '));
                    line.insert(line.end(), pad.begin(), pad.end());
                    line.push_back(Cell{kBar});
                }
                emit(line);
            }
            // The last row has no rule after it, as the bottom of the box follows.
            if (r + 1 < rows.size() && (row.head || tall)) rule(0xC3, 0xC5, 0xB4);
        }
        rule(0xC0, 0xC1, 0xD9);
    }

    // A table cell's text: its own, or a paragraph's in it.
    Cells textOf(const Block& cell) const {
        Cells text = cell.text;
        for (size_t child : cell.children) {
            // Paragraphs are joined with nothing between them. Measuring and wrapping both go
            // through here, so the widths match the text that is drawn.
            const Cells& more = blocks_[child].text;
            text.insert(text.end(), more.begin(), more.end());
        }
        return text;
    }

    const std::vector<Block>& blocks_;
    const std::vector<Link>& links_;
    const std::vector<std::string>& htmlAnchors_;
    const std::vector<std::vector<size_t>>& anchorGroups_;
    const std::string& file_;
    bool strict_;
    Diagnostics& out_;

public:
    // For code blocks only, whose text is converted here; the reader keeps its own for all other
    // text.
    StandIns standIns_;

private:
    // The link to heading h, in the readable form.
    std::string headingLink(size_t h) const { return "{link " + recordName_[h] + "}"; }

    // From a name as a link writes it to its index in the table of names. headingIndex_ goes from
    // a block's index to the same table.
    std::map<std::string, size_t> headingOf_;
    std::map<size_t, size_t> headingIndex_;
    std::vector<std::string> recordName_;
    long renamed_ = 0;
    int renamedLine_ = 1;
    std::string renamedFrom_, renamedTo_;
    std::vector<int> linkTarget_;
    size_t headingCount_ = 0;
    std::vector<Frame> frames_;
    bool blankDue_ = false;
    // The Markdown line that the next line written is recorded under.
    int line_ = 1;
    size_t menuLines_ = 0;
    long cutCode_ = 0, lostLinks_ = 0;
    SourcePlace firstCut_, firstLost_;
};

} // namespace

namespace {

// The lower case of the letters with one: ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic; any other character as it is.
char32_t lowerCase(char32_t ch) {
    // 0xD7 is the multiplication sign, which stands among the capitals and has no lower case.
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7)) return ch + 0x20;
    if (ch == 0x178) return 0xFF;
    // In these ranges a capital is even and its small letter the odd number after it, so setting
    // the lowest bit turns 0x100 into 0x101 and leaves 0x101 alone.
    if ((ch >= 0x100 && ch <= 0x137) || (ch >= 0x14A && ch <= 0x177)) return ch | 1;
    // Here the capitals are odd: 0x139 gets 1 added, and 0x13A, already small, gets 0.
    if ((ch >= 0x139 && ch <= 0x148) || (ch >= 0x179 && ch <= 0x17E)) return ch + (ch & 1);
    if (ch >= 0x391 && ch <= 0x3AB && ch != 0x3A2) return ch + 0x20;
    if (ch >= 0x410 && ch <= 0x42F) return ch + 0x20;
    // The Cyrillic capitals before 0x410 lie 0x50 below their small letters: 0x401 becomes 0x451.
    if (ch >= 0x400 && ch <= 0x40F) return ch + 0x50;
    return ch;
}

// Punctuation and symbols beyond ASCII, which a name leaves out: Latin-1's,
// the general punctuation, arrows, mathematical and technical signs, box
// lines, dingbats, CJK punctuation, variation selectors and the emoji.
bool isSymbol(char32_t ch) {
    return (ch >= 0x80 && ch < 0xC0) || ch == 0xD7 || ch == 0xF7 || (ch >= 0x2000 && ch < 0x2C00) ||
           (ch >= 0x3000 && ch < 0x3040) || (ch >= 0xE000 && ch < 0xF900) || (ch >= 0xFE00 && ch < 0xFE10) ||
           ch == 0xFEFF || ch >= 0x1F000;
}

} // namespace

std::string headingSlug(const std::string& text) {
    // Blanks at either end go; each one between words is a "-".
    size_t from = text.find_first_not_of(" \t\n"), to = text.find_last_not_of(" \t\n");
    if (from == std::string::npos) return "";
    std::string slug;
    // Each blank gives its own "-" and other ASCII punctuation gives nothing: "What's new?"
    // becomes "whats-new", and "a & b" becomes "a--b", with two. A text of punctuation alone gives
    // an empty name.
    for (size_t i = from; i <= to;) {
        char32_t ch;
        size_t n = decodeUtf8(text, i, ch);
        // A malformed byte is left out of the name.
        if (n == 0) {
            i++;
            continue;
        }
        ch = lowerCase(ch);
        if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_') slug += char(ch);
        else if (ch == ' ') slug += '-';
        else if (ch >= 0x80 && !isSymbol(ch)) appendUtf8(slug, ch); // a letter of another script
        i += n;
    }
    return slug;
}

MarkdownLayout layOutMarkdown(const std::string& source, const std::string& file, Diagnostics& out,
                              const TextFormOptions& o) {
    MarkdownLayout result;
    Reader reader(source);
    if (!reader.parse()) {
        out.push_back(Diagnostic{file, 1, 1, false, "the Markdown reader gave up on this text (out of memory?)"});
        // The result is empty here, without even a header line; the message in out tells the
        // caller why.
        return result;
    }
    Layout layout(reader, file, o.strict, out);
    layout.run();

    // The header line: --title, else the first level-1 heading, else the file's name.
    std::string title = o.title.empty() ? titleOfFile(file) : o.title;
    std::string header = headerLine(o.headerFlag, title);
    if (o.title.empty() && layout.titleHeading()) {
        // The title is copied from the heading's cells, which are CP437 already. With the flag in
        // front, up to 79 codes of it fit into the 80 columns.
        header.assign(1, char(o.headerFlag));
        for (const Cell& c : layout.titleHeading()->text)
            if (!c.hardBreak && header.size() < kColumns) header += char(c.code);
        header += char(LineEnd);
    }
    result.readable = "{header " + std::string(1, char(o.headerFlag)) + "}";
    // Leaves out the first code, the flag written just above, and the last, the line end, which
    // the readable form writes as "\n".
    for (size_t i = 1; i + 1 < header.size(); i++) appendReadable(result.readable, uint8_t(header[i]));
    result.readable += '\n';
    result.sourceLine.push_back(1);
    result.readable += layout.body;
    result.sourceLine.insert(result.sourceLine.end(), layout.sourceLine.begin(), layout.sourceLine.end());

    reader.standIns_.report(file, o.strict, out);
    layout.standIns_.report(file, o.strict, out);
    if (reader.html_) {
        // An HTML block in which no text came has no line of its own; the default place stands in
        // for it.
        const SourcePlace at = reader.firstHtml_.line ? reader.firstHtml_ : SourcePlace{};
        reportCount(file, o.strict, reader.html_, at.line, at.column,
                    reader.html_ == 1 ? "piece of HTML, left out" : "pieces of HTML, left out", out);
    }
    return result;
}

DocumentText readMarkdownSource(const std::string& source, const std::string& file, Diagnostics& out,
                                const TextFormOptions& o) {
    MarkdownLayout layout = layOutMarkdown(source, file, out, o);
    auto sourceLineOf = [&](int line) {
        return line >= 1 && size_t(line) <= layout.sourceLine.size() ? layout.sourceLine[size_t(line) - 1] : 1;
    };
    // Collected apart from out, because their lines are those of the readable form and must be
    // changed to Markdown lines first. The column would mean nothing there, so it becomes 1.
    Diagnostics read;
    DocumentText t = readReadableSource(layout.readable, file, read);
    for (Diagnostic& d : read) {
        d.line = sourceLineOf(d.line);
        d.column = 1;
        out.push_back(std::move(d));
    }
    // The places of the laid-out text, by the Markdown's lines.
    SourcePlaces places;
    // One place for each byte, line ends included. The lines are counted by the LineEnd codes in
    // the bytes, so the mapping holds as long as each readable line gives one such line. The
    // column is the one in the laid-out line, not in the Markdown.
    int line = 1, column = 1;
    for (char c : t.bytes) {
        places.push_back(SourcePlace{sourceLineOf(line), column++});
        if (uint8_t(c) == LineEnd) {
            line++;
            column = 1;
        }
    }
    t.places = std::move(places);
    return t;
}
