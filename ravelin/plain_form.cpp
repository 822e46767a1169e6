/*
 * Turns a text source into the document's bytes under a header line, keeping for each byte the
 * line and column it came from. readPlainSource decodes one source line at a time into `line` and
 * `at`, and its endLine lambda wraps that buffer into the document. `t.bytes` and `t.places` must
 * grow in step, as must `line` and `at`, since one index serves both. What was replaced or wrapped
 * is counted on the way and reported after the last line.
 */
#include "ravelin/plain_form.h"

#include <vector>

#include "ravelin/nearest_cp437.h"
#include "ravelin/text_out.h"

namespace {

constexpr size_t kColumns = 80;
// A continuation keeps at most this much of its line's indent, so that a
// deeply indented line still wraps into words.
constexpr size_t kMostIndent = 40;

} // namespace

std::string titleOfFile(const std::string& file) {
    if (file == "-") return "standard input";
    // Without a slash rfind gives npos, and npos + 1 is 0: the whole name is the title.
    return file.substr(file.rfind('/') + 1);
}

std::string headerLine(uint8_t flag, const std::string& title) {
    std::string line(1, char(flag)), form;
    for (size_t i = 0; i < title.size();) {
        char32_t ch;
        size_t n = decodeUtf8(title, i, ch);
        if (n == 0) {
            ch = '?';
            n = 1;
        }
        if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
        form.clear();
        appendCp437(ch, form);
        // The flag byte is not counted, and the title gets at most 79 bytes. With 78 written, a
        // form of 2 bytes would make 80 and ends the loop, so a form is never cut in half.
        if (line.size() - 1 + form.size() > kColumns - 1) break;
        line += form;
        i += n;
    }
    line += char(LineEnd);
    return line;
}

DocumentText readPlainSource(const std::string& source, const std::string& file, Diagnostics& out,
                             const TextFormOptions& o) {
    DocumentText t;
    const std::string header = headerLine(o.headerFlag, o.title.empty() ? titleOfFile(file) : o.title);
    t.bytes = header;
    t.places.append(header.size(), SourcePlace{});
    t.bytes.reserve(source.size() + header.size() + 2);

    StandIns standIns;
    long wrapped = 0, notUtf8 = 0;
    SourcePlace firstWrapped, firstNotUtf8;
    // One source line at a time, its bytes and their places, then wrapped.
    std::string line, form;
    std::vector<SourcePlace> at;
    auto endLine = [&]() {
        // Blanks past the last column are no reason to wrap.
        size_t size = line.size();
        while (size > kColumns && line[size - 1] == ' ') size--;
        // Counts source lines, not the breaks made in them; the place kept is that of the first
        // byte past column 80.
        if (size > kColumns && wrapped++ == 0) firstWrapped = at[kColumns];
        size_t indent = 0;
        while (indent < size && line[indent] == ' ') indent++;
        if (indent > kMostIndent) indent = kMostIndent;
        size_t start = 0;
        for (bool first = true;; first = false) {
            const size_t lead = first ? 0 : indent;
            size_t end = size;
            if (end - start > kColumns - lead) {
                // At the last blank that fits and has a word before it; a
                // word longer than the line is cut.
                const size_t cut = start + kColumns - lead;
                // The search begins on the cut itself: a blank at index 80 means the word before
                // it just fills the 80 columns. After an indent of 4, a continuation has room for
                // 76 bytes.
                size_t blank = cut;
                while (blank > start && line[blank] != ' ') blank--;
                end = blank;
                while (end > start && line[end - 1] == ' ') end--;
                if (end == start) end = cut;
            }
            // The repeated indent takes the place of the byte it stands before, so places stay as
            // many as bytes.
            if (lead) {
                t.bytes.append(lead, ' ');
                t.places.append(lead, at[start]);
            }
            for (size_t k = start; k < end; k++) {
                t.bytes += line[k];
                t.places.push_back(at[k]);
            }
            start = end;
            while (start < size && line[start] == ' ') start++;
            if (start >= size) break;
            t.bytes += char(LineEnd);
            t.places.push_back(at[start]);
        }
        line.clear();
        at.clear();
    };

    SourcePlace p;
    size_t i = source.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    bool open = false; // a line has begun that has no line end yet
    while (i < source.size()) {
        char ch = source[i];
        // A CR belongs to the line end only when an LF follows; otherwise it is decoded as a
        // character of the line.
        if (ch == '\n' || (ch == '\r' && i + 1 < source.size() && source[i + 1] == '\n')) {
            endLine();
            t.bytes += char(LineEnd);
            t.places.push_back(p);
            i += ch == '\r' ? 2 : 1;
            p.line++;
            p.column = 1;
            open = false;
            continue;
        }
        open = true;
        // The test comes after the first blank, so a Tab adds at least one: 5 blanks from column
        // 3, 8 from column 8.
        if (ch == '\t') {
            do {
                line += ' ';
                at.push_back(p);
            } while (line.size() % 8);
            i++;
            p.column++;
            continue;
        }
        char32_t cp;
        size_t n = decodeUtf8(source, i, cp);
        if (n == 0) {
            if (notUtf8++ == 0) firstNotUtf8 = p;
            line += '?';
            at.push_back(p);
            i++;
            p.column++;
            continue;
        }
        form.clear();
        if (!appendCp437(cp, form)) standIns.add(cp, form, p.line, p.column);
        line += form;
        at.insert(at.end(), form.size(), p);
        i += n;
        p.column++;
    }
    // A last line without a line end gets one here; a source that ends in one gains no empty line.
    if (open) {
        endLine();
        t.bytes += char(LineEnd);
        t.places.push_back(p);
    }
    t.bytes += ' ';
    t.places.push_back(p);

    if (notUtf8)
        out.push_back(Diagnostic{file, firstNotUtf8.line, firstNotUtf8.column, false,
                                 "the source is not UTF-8: " + decimal(notUtf8) + (notUtf8 == 1 ? " byte" : " bytes") +
                                     " no part of a UTF-8 character, the first here; convert it to UTF-8 first "
                                     "(iconv -f LATIN1 -t UTF-8, for one)"});
    standIns.report(file, o.strict, out);
    reportCount(file, o.strict, wrapped, firstWrapped.line, firstWrapped.column,
                wrapped == 1 ? "line wider than 80 columns, wrapped at a blank"
                             : "lines wider than 80 columns, wrapped at a blank",
                out);
    return t;
}
