#include "ravelin/document_text.h"

#include "document/control_codes.h"
#include "document/document_image.h"
#include "document/large_record.h"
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

std::vector<SourcePlace> placesInText(const std::string& bytes) {
    std::vector<SourcePlace> places;
    places.reserve(bytes.size());
    SourcePlace p;
    for (char ch : bytes) {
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
    // A text over 10000 bytes or 6998 body lines gets the large record.
    if (b.size() > kLargeTextMax) {
        out.push_back(at(file, text.places[kLargeTextMax],
                         "the text is " + decimal(b.size()) +
                             " bytes with its final line end and blank; the largest record holds " +
                             decimal(kLargeTextMax) + " (32 MiB)"));
    }
    bool header = !b.empty() && isHeaderFlag(uint8_t(b[0]));
    if (header && b.find(char(LineEnd)) == std::string::npos) {
        out.push_back(at(file, text.places[0], "the header line has no line end"));
        return;
    }

    int bodyLine = header ? 0 : 1; // 0 while in the header line
    int links = 0;
    int columns = 0;
    bool tooWide = false;
    ColumnCounter counter;
    // The byte at textLength, the trailing blank, is no part of any line.
    size_t end = b.empty() ? 0 : b.size() - 1;
    for (size_t i = 0; i < end; i++) {
        uint8_t ch = uint8_t(b[i]);
        if (ch == LineEnd) {
            bodyLine++;
            columns = 0;
            tooWide = false;
            counter.newLine();
            continue;
        }
        columns += counter.add(ch);
        if (columns > kMaxColumns && !tooWide) {
            tooWide = true;
            out.push_back(at(file, text.places[i], "the line is wider than 80 columns"));
        }
        if (ch == LinkMark && bodyLine > 0) {
            if (bodyLine < kFirstUnreachableLine) links++;
            if (bodyLine >= kFirstUnreachableLine) {
                out.push_back(at(file, text.places[i],
                                 "no Alt-digit reaches this link marker: it is in body line " +
                                     decimal(bodyLine) + ", and only lines 1 to 99 count",
                                 true));
            } else if (links > kAltKeys) {
                out.push_back(at(file, text.places[i],
                                 "no Alt-digit reaches this link marker: it is the " +
                                     decimal(links) + "th, and Alt-1 to Alt-9 reach the first nine",
                                 true));
            }
        }
    }
}
