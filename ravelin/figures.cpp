/*
 * Measures a text and prints the result as "name: value" lines. figuresOf reads the header line
 * first, then walks the body once to count lines and columns and to collect codes and link
 * markers, and last resolves each link to its line and that line's first words. Link digits and
 * line starts come from the helpers of document_text.h, and formatFigures turns the finished
 * RecordFigures into text without looking at the document again.
 */
#include "ravelin/figures.h"

#include <algorithm>

#include "document/control_codes.h"
#include "platform/cp437.h"
#include "ravelin/document_text.h"
#include "ravelin/text_out.h"

namespace {

bool isOtherControl(uint8_t ch) {
    return (ch < 0x20 || ch == 0x7F) && ch != LineEnd && ch != Tab && ch != LinkMark &&
           !isStyleCode(ch);
}

// The linear search keeps the set free of duplicates in order of first sight; figuresOf sorts it
// after the body pass.
void addOnce(std::vector<uint8_t>& set, uint8_t ch) {
    if (std::find(set.begin(), set.end(), ch) == set.end()) set.push_back(ch);
}

std::string hexByte(uint8_t b) {
    return "0x" + hexDigits(b, 2);
}

// The words with a blank between them, or "none".
std::string joined(const std::vector<std::string>& words) {
    if (words.empty()) return "none";
    std::string s;
    for (const std::string& w : words) {
        if (!s.empty()) s += ' ';
        s += w;
    }
    return s;
}

// The first words of the line from `start`, as the screen shows them: no
// style codes, no link markers or their digits, blanks run together.
std::string firstWords(const std::string& text, size_t start, size_t lastPos) {
    // Both limits are tested only where a new word starts, so a word is not cut in the middle: one
    // that begins at character 38 is written whole, and the next one ends the loop.
    constexpr size_t kWords = 6, kCharacters = 40;
    std::string s;
    size_t words = 0, characters = 0;
    bool blank = true, inLink = false;
    for (size_t i = start; i < lastPos && uint8_t(text[i]) != LineEnd; i++) {
        uint8_t ch = uint8_t(text[i]);
        if (inLink && isDigit(ch)) continue;
        inLink = ch == LinkMark;
        if (inLink || isStyleCode(ch)) continue;
        if (ch == ' ' || ch == Tab || cp437::shownGlyph(ch) == U' ') {
            blank = true;
            continue;
        }
        if (blank) {
            if (words == kWords || characters >= kCharacters) break;
            // The count is read before it is raised, so the first word gets no blank in front of
            // it.
            if (words++) s += ' ';
            blank = false;
        }
        appendUtf8(s, cp437::glyph(ch));
        characters++;
    }
    return s;
}

} // namespace

const char* styleCodeName(uint8_t code) {
    switch (code) {
    case UnderlineOn: return "UnderlineOn";
    case UnderlineOff: return "UnderlineOff";
    case BoldOff: return "BoldOff";
    case BoldOn: return "BoldOn";
    case ItalicOn: return "ItalicOn";
    case ItalicOff: return "ItalicOff";
    default: return "?";
    }
}

RecordFigures figuresOf(const std::string& text, const uint8_t colours[3]) {
    RecordFigures f;
    f.textLength = unsigned(text.size());
    std::copy(colours, colours + 3, f.colours);
    if (text.empty()) return f;

    // The last byte of the text is not drawn and stays outside every loop below. For "#T",
    // LineEnd, "ab", LineEnd and a blank, 7 bytes, lastPos is 6: the title is 1 byte, the body
    // starts at index 3 (bodyStart 4, counted from 1) and lineCount is 1.
    size_t lastPos = text.size() - 1; // 0-based index of the last byte drawn, plus one
    size_t body = 0;
    if (isHeaderFlag(uint8_t(text[0]))) {
        f.headerFlag = text[0];
        size_t end = text.find(char(LineEnd));
        if (end == std::string::npos || end >= lastPos) end = lastPos;
        f.titleBytes = unsigned(end - 1);
        ColumnCounter titleCounter;
        for (size_t i = 1; i < end; i++) f.titleColumns += unsigned(titleCounter.add(uint8_t(text[i])));
        body = std::min(end + 1, text.size());
    }
    f.bodyStart = unsigned(body + 1);

    std::vector<size_t> markers;
    int reached = 0; // the links an Alt-digit reaches so far
    int line = 1;
    unsigned columns = 0;
    ColumnCounter counter;
    bool inLink = false;
    for (size_t i = body; i < lastPos; i++) {
        uint8_t ch = uint8_t(text[i]);
        // The whole run of digits is kept for display, even those beyond the count that linkTarget
        // takes into account below.
        if (inLink && isDigit(ch)) {
            f.links.back().target += char(ch);
        } else {
            inLink = false;
        }
        if (ch == LineEnd) {
            line++;
            columns = 0;
            counter.newLine();
            continue;
        }
        columns += unsigned(counter.add(ch));
        f.widestLine = std::max(f.widestLine, columns);
        if (isStyleCode(ch)) addOnce(f.styleCodes, ch);
        if (isOtherControl(ch)) addOnce(f.otherControls, ch);
        if (ch == LinkMark) {
            int alt = line < 100 && reached < 9 ? ++reached : 0;
            f.links.push_back(LinkFigure{line, "", alt, 0, ""});
            // Kept in step with f.links: markers[k] is the position of the LinkMark of f.links[k].
            markers.push_back(i);
            inLink = true;
        }
    }
    f.lineCount = unsigned(line - 1);
    // The loop counted line ends, so a last line without one is added here: "ab" and the final
    // blank give 0 line ends but 1 line.
    if (body < lastPos && uint8_t(text[lastPos - 1]) != LineEnd) f.lineCount++;
    std::sort(f.styleCodes.begin(), f.styleCodes.end());
    std::sort(f.otherControls.begin(), f.otherControls.end());
    std::vector<size_t> starts = bodyLineStarts(text);
    const size_t counted = countedDigits(text, starts.size());
    // Targets wait until the body has been read, since a link may lead to a later line. Targets
    // count from 1 and `starts` from 0; a target of 0 or past the last line leaves targetLine at
    // 0, which formatFigures prints as "to no line".
    for (size_t k = 0; k < f.links.size(); k++) {
        size_t digits;
        unsigned long target = linkTarget(text, markers[k], counted, digits);
        if (target == 0 || target > starts.size()) continue;
        f.links[k].targetLine = unsigned(target);
        f.links[k].words = firstWords(text, starts[target - 1], lastPos);
    }
    return f;
}

std::string formatFigures(const RecordFigures& f) {
    std::string s;
    auto line = [&](const char* name, const std::string& value) {
        s += name;
        s += ": ";
        s += value;
        s += '\n';
    };
    auto num = [](unsigned n) { return decimal(n); };

    line("text-length", num(f.textLength));
    line("header-flag", f.headerFlag ? std::string(1, f.headerFlag) : "none");
    line("title-bytes", num(f.titleBytes));
    line("title-columns", num(f.titleColumns));
    line("body-start", num(f.bodyStart));
    line("line-count", num(f.lineCount));
    std::vector<std::string> styles, others;
    for (uint8_t c : f.styleCodes) styles.push_back(styleCodeName(c));
    for (uint8_t c : f.otherControls) others.push_back(hexByte(c));
    line("style-codes", joined(styles));
    line("other-control-bytes", joined(others));
    line("widest-line", num(f.widestLine));
    line("link-markers", num(unsigned(f.links.size())));
    for (size_t k = 0; k < f.links.size(); k++) {
        const LinkFigure& l = f.links[k];
        line("link", num(unsigned(k + 1)) + " line " + decimal(l.bodyLine) + " target " +
                         (l.target.empty() ? "none" : l.target) + " key " +
                         (l.altKey ? "Alt-" + decimal(l.altKey) : "none") +
                         (l.targetLine ? " to line " + decimal(l.targetLine) + " \"" + l.words + "\""
                                       : " to no line"));
    }
    line("colours", hexByte(f.colours[0]) + " " + hexByte(f.colours[1]) + " " + hexByte(f.colours[2]));
    return s;
}
