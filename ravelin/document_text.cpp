/*
 * Measures a document's text and reports what the viewer could not show or follow, each fault at
 * the place in the source its byte came from. SourcePlaces keeps that mapping as runs, and the
 * checks look up a byte's index in it. The text may begin with a header line and ends with one
 * trailing blank, which belongs to no line; body lines count from 1 after the header. checkText
 * looks at size, width and Alt-digit links, while checkLinks resolves targets against the lines
 * bodyLineStarts finds. Faults are only added to the list, so one pass can report many.
 */
#include "ravelin/document_text.h"

#include <algorithm>

#include "document/control_codes.h"
#include "document/document_image.h"
#include "document/large_record.h"
#include "document/viewer_state.h"
#include "ravelin/document_limits.h"
#include "ravelin/text_out.h"

namespace {

constexpr int kMaxColumns = 80;
constexpr int kAltKeys = 9;
constexpr int kFirstUnreachableLine = 100;

Diagnostic at(const std::string& file, const SourcePlace& p, std::string message,
              bool warning = false) {
    return Diagnostic{file, p.line, p.column, warning, std::move(message)};
}

} // namespace

// Only whole multiples are given in MiB: 33554432 is "32 MiB", while one byte more is written out
// in bytes.
std::string sizeInWords(size_t bytes) {
    constexpr size_t kMiB = size_t(1) << 20;
    if (bytes >= kMiB && bytes % kMiB == 0) return decimal((long long)(bytes / kMiB)) + " MiB";
    return decimal((long long)bytes) + " bytes";
}

// Gives the columns a byte takes on the screen. A link marker and the digits right after it take
// none, so a marker followed by "12x" takes one column; the first other byte ends the link. A tab
// counts as 8 wherever it stands.
int ColumnCounter::add(uint8_t ch) {
    if (inLink_ && isDigit(ch)) return 0;
    inLink_ = false;
    if (ch == LinkMark) {
        inLink_ = true;
        return 0;
    }
    if (isStyleCode(ch) || ch == LineEnd) return 0;
    return ch == Tab ? 8 : 1;
}

// Adds n runs of one byte rather than one run of n: inside a run the column rises with each byte,
// and here all n bytes must name the same place.
void SourcePlaces::append(size_t n, const SourcePlace& p) {
    for (size_t k = 0; k < n; k++) add(p, 1);
}

// Copies the places of bytes `first` up to but not including `last`, which is cut to the other's
// size.
void SourcePlaces::append(const SourcePlaces& other, size_t first, size_t last) {
    if (last > other.size_) last = other.size_;
    if (first >= last) return;
    // The run that holds `first` is the one before the first run starting after it.
    auto run = std::upper_bound(other.runs_.begin(), other.runs_.end(), first,
                                [](size_t byte, const Run& r) { return byte < r.byte; }) - 1;
    for (size_t at = first; at < last; ++run) {
        size_t end = run + 1 == other.runs_.end() ? other.size_ : (run + 1)->byte;
        if (end > last) end = last;
        // The copy may begin inside a run, so the column moves on by the bytes skipped.
        add(SourcePlace{run->at.line, run->at.column + int(at - run->byte)}, end - at);
        at = end;
    }
}

SourcePlace SourcePlaces::operator[](size_t i) const {
    auto run = std::upper_bound(runs_.begin(), runs_.end(), i, [](size_t byte, const Run& r) { return byte < r.byte; });
    if (run == runs_.begin()) return SourcePlace{};
    --run;
    return SourcePlace{run->at.line, run->at.column + int(i - run->byte)};
}

SourcePlaces placesInText(const std::string& bytes) {
    SourcePlaces places;
    SourcePlace p;
    for (char ch : bytes) {
        // Stored before moving on, so a line end belongs to the line it closes. Columns count
        // bytes here, not screen columns.
        places.push_back(p);
        if (uint8_t(ch) == LineEnd) {
            p.line++;
            p.column = 1;
        } else {
            p.column++;
        }
    }
    return places;
}

void checkText(const DocumentText& text, const std::string& file, Diagnostics& out) {
    const std::string& b = text.bytes;
    // Points at the first byte too many. The other checks still run, so the author sees all faults
    // at once.
    if (b.size() > kMostTextBytes) {
        out.push_back(at(file, text.places[kMostTextBytes],
                         "the document is " + sizeInWords(b.size()) + " (with its final line end and blank), " +
                             decimal(b.size() - kMostTextBytes) + " bytes more than the " +
                             sizeInWords(kMostTextBytes) +
                             " a document holds: shorten it, or split it into several documents"));
    }
    bool header = !b.empty() && isHeaderFlag(uint8_t(b[0]));
    if (header && b.find(char(LineEnd)) == std::string::npos) {
        out.push_back(at(file, text.places[0], "the header line has no line end"));
        // Without that line end there is no body to check.
        return;
    }

    int bodyLine = header ? 0 : 1; // 0 while in the header line
    int links = 0;
    // Link markers no Alt-digit reaches: after the ninth, in line 100 or later.
    int pastNinth = 0, pastLine99 = 0, linePastLine99 = 0;
    size_t firstPastNinth = 0, firstPastLine99 = 0;
    int columns = 0;
    size_t firstTooWide = 0; // the byte past column 80 in this line, plus one
    bool shows = false;      // a body byte the reader sees
    ColumnCounter counter;
    // The byte at textLength, the trailing blank, is no part of any line.
    size_t end = b.empty() ? 0 : b.size() - 1;
    for (size_t i = 0; i <= end && i < b.size(); i++) {
        // The trailing blank is read as a line end, so that a last line without its own is
        // measured too.
        uint8_t ch = i < end ? uint8_t(b[i]) : LineEnd;
        if (ch == LineEnd) {
            // Reported only at the end of the line, when its full width is known, but placed at
            // the byte that first passed column 80. The index is kept plus one so that 0 can mean
            // none.
            if (firstTooWide) {
                out.push_back(at(file, text.places[firstTooWide - 1],
                                 "the line is " + decimal(columns) + " columns wide; a line holds 80"));
            }
            if (i == end) break;
            bodyLine++;
            columns = 0;
            firstTooWide = 0;
            counter.newLine();
            continue;
        }
        int taken = counter.add(ch);
        columns += taken;
        if (columns > kMaxColumns && !firstTooWide) firstTooWide = i + 1;
        if (bodyLine > 0 && taken && ch != ' ' && ch != Tab) shows = true;
        if (ch == LinkMark && bodyLine > 0) {
            if (bodyLine < kFirstUnreachableLine) links++;
            if (bodyLine >= kFirstUnreachableLine) {
                if (pastLine99++ == 0) firstPastLine99 = i, linePastLine99 = bodyLine;
            } else if (links > kAltKeys) {
                if (pastNinth++ == 0) firstPastNinth = i;
            }
        }
    }
    // One warning for each kind: a long document has many such links, and
    // the digit keys still follow every one of them.
    auto others = [](int n) {
        return n > 1 ? ", nor the " + decimal(n - 1) + " more after it" : std::string();
    };
    if (pastNinth) {
        out.push_back(at(file, text.places[firstPastNinth],
                         "no Alt-digit reaches this link marker" + others(pastNinth) +
                             ": it is the 10th, and Alt-1 to Alt-9 reach the first nine",
                         true));
    }
    if (pastLine99) {
        out.push_back(at(file, text.places[firstPastLine99],
                         "no Alt-digit reaches this link marker" + others(pastLine99) + ": it is in body line " +
                             decimal(linePastLine99) + ", and only lines 1 to 99 count",
                         true));
    }
    // Blanks, tabs, style codes and links with nothing else do not count as text. This is a
    // warning, so such a document is still accepted.
    if (!shows && !b.empty()) {
        size_t body = header ? b.find(char(LineEnd)) + 1 : 0;
        out.push_back(at(file, text.places[body < b.size() ? body : 0],
                         "the document has no text to show: every page of it is blank", true));
    }
}

// How many digits after a link marker are read as its target; this depends on which record the
// text will get and on its number of lines.
size_t countedDigits(const std::string& text, size_t lineCount) {
    // The record a text gets: the large one past either limit of the standard.
    const bool large = text.size() > kTextSize || lineCount > kMaxLines;
    return linkTargetDigits(large, LineNumber(lineCount < 0xFFFFFFFFu ? lineCount : 0xFFFFFFFFu));
}

// `digits` receives the length of the whole digit run, while only the first `counted` go into the
// value: with 4 counted, "12345" gives 1234 and digits 5. The caller tells a missing target by
// digits 0.
unsigned long linkTarget(const std::string& text, size_t marker, size_t counted, size_t& digits) {
    unsigned long value = 0;
    digits = 0;
    for (size_t i = marker + 1; i < text.size() && isDigit(uint8_t(text[i])); i++, digits++)
        if (digits < counted) value = value * 10 + unsigned(text[i] - '0');
    return value;
}

// Finds where each body line begins; the result's size is the document's line count. It is empty
// when nothing but a header or the trailing blank is there.
std::vector<size_t> bodyLineStarts(const std::string& b) {
    std::vector<size_t> starts;
    if (b.empty()) return starts;
    size_t lastPos = b.size() - 1; // the trailing blank is no part of a line
    size_t body = 0;
    if (isHeaderFlag(uint8_t(b[0]))) {
        size_t end = b.find(char(LineEnd));
        body = end == std::string::npos || end >= lastPos ? lastPos : end + 1;
    }
    if (body >= lastPos) return starts;
    starts.push_back(body);
    // Stops short of the final line end, which opens no further line: "a", line end, "b", line
    // end, blank gives 0 and 2.
    for (size_t i = body; i + 1 < lastPos; i++)
        if (uint8_t(b[i]) == LineEnd) starts.push_back(i + 1);
    return starts;
}

// A link without a target or to a line that does not exist is an error under `strict` and
// otherwise a warning; the other findings are always warnings.
void checkLinks(const DocumentText& text, const std::string& file, Diagnostics& out, bool strict) {
    const std::string& b = text.bytes;
    std::vector<size_t> starts = bodyLineStarts(b);
    const unsigned long lineCount = starts.size();
    const size_t counted = countedDigits(b, lineCount);
    const size_t lastPos = b.empty() ? 0 : b.size() - 1;
    for (size_t k = 0; k < starts.size(); k++) {
        size_t lineEnd = k + 1 < starts.size() ? starts[k + 1] - 1 : lastPos;
        bool linked = false; // a link of this line has a digit label before it
        bool hasLink = false;
        for (size_t i = starts[k]; i < lineEnd; i++) {
            if (uint8_t(b[i]) != LinkMark) continue;
            hasLink = true;
            const SourcePlace& at = text.places[i];
            size_t digits;
            unsigned long target = linkTarget(b, i, counted, digits);
            // The viewer answers a link to no line with the bell and its
            // message: a record may hold one on purpose.
            const std::string answer = std::string("; the viewer answers it with the bell and \"Invalid line "
                                                   "number\"") + (strict ? "" : " (--strict refuses it)");
            if (digits == 0) {
                out.push_back(Diagnostic{file, at.line, at.column, !strict,
                                         "a link with no target: {link} is followed by the number of the line "
                                         "it leads to, as {link}12, or written {link NAME} for the line "
                                         "{anchor NAME} marks" + answer});
            } else if (target == 0 || target > lineCount) {
                // Tested before the surplus digits, so those are mentioned only when the shortened
                // number does lead to a line.
                out.push_back(Diagnostic{file, at.line, at.column, !strict,
                                         "the link leads to line " + decimal((long long)target) +
                                             ", and the document has " + decimal((long long)lineCount) +
                                             " lines (counted from the first line after the header line)" +
                                             answer});
            } else if (digits > counted) {
                out.push_back(Diagnostic{file, at.line, at.column, true,
                                         "only the first " + decimal((long long)counted) +
                                             " digits of a link count: it leads to line " +
                                             decimal((long long)target) + " and hides the digits after"});
            }
            // Style codes between digit and marker are stepped over, so a bold digit still counts
            // as standing right before its link. One such link is enough for the whole line.
            size_t j = i;
            while (j > starts[k] && isStyleCode(uint8_t(b[j - 1]))) j--;
            if (j > starts[k] && b[j - 1] >= '1' && b[j - 1] <= '9') linked = true;
        }
        if (!hasLink || linked) continue;
        // A menu line starts with its digit: the key finds the link only right after it.
        size_t first = starts[k];
        while (first < lineEnd && (b[first] == ' ' || uint8_t(b[first]) == Tab || isStyleCode(uint8_t(b[first]))))
            first++;
        // Only a lone digit 1 to 9 makes a menu line; one starting with "12" is left alone. "3
        // Exit" followed by a blank and a link is warned about, since the blank parts the link
        // from its key.
        if (first < lineEnd && b[first] >= '1' && b[first] <= '9' &&
            (first + 1 >= lineEnd || !isDigit(uint8_t(b[first + 1])))) {
            const SourcePlace& at = text.places[first];
            std::string d(1, b[first]);
            out.push_back(Diagnostic{file, at.line, at.column, true,
                                     "the digit key " + d + " stays dead on this menu line: a digit key follows "
                                     "a link only when the digit stands right before {link} (as " + d +
                                         "{link}12, or {b}" + d + "{/b}{link}12)"});
        }
    }
}
