/*
 * Builds, finds and checks the two forms of a document record: the standard one, a DocumentImage
 * of fixed size, and the large one, a head followed by the text. needsLargeRecord decides between
 * them; largeRecordOf makes the large record, and largeStub the DocumentImage that tells where it
 * lies. For reading, findRecord gives the offset that recordAt copies from. Both forms can hold a
 * contents list straight after the text, known by its LinkMark. The check functions add their
 * findings to the diagnostics and leave the record unchanged.
 */
#include "ravelin/record.h"

#include <cstring>
#include <vector>

#include "document/control_codes.h"
#include "document/viewer_state.h"
#include "ravelin/contents_list.h"
#include "ravelin/document_text.h"
#include "ravelin/text_out.h"

namespace {

constexpr char kMarker[] = "\x05ZZZZZ"; // length byte and marker
// Without the terminating null, which sizeof would count.
constexpr size_t kMarkerSize = 6;
constexpr size_t kMarkerOffset = 2; // from the first byte of the record

} // namespace

DocumentImage fillRecord(const std::string& text, const uint8_t colours[3], const std::string& contents) {
    DocumentImage r = makeDocumentImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), colours[0],
                                        colours[1], colours[2]);
    // The list goes into the room left after the text. When both do not fit, the record is made
    // without the list and nothing is reported here.
    if (text.size() + contents.size() <= kTextSize) std::memcpy(r.text + text.size(), contents.data(), contents.size());
    return r;
}

std::string recordContents(const DocumentImage& record) {
    const size_t length = textLengthOf(record);
    // A text that fills the whole field leaves no byte to look at, so that length has no list
    // either.
    if (length < 2 || length >= kTextSize || record.text[length] != LinkMark) return "";
    // The list's length is not stored: it ends at the last byte that is not a blank, since blanks
    // fill the rest of the field.
    size_t end = kTextSize;
    while (end > length && record.text[end - 1] == ' ') end--;
    return std::string(reinterpret_cast<const char*>(record.text) + length, end - length);
}

std::string recordText(const DocumentImage& record) {
    size_t n = textLengthOf(record);
    // A damaged length can exceed the field; the cut keeps the copy inside it.
    if (n > kTextSize) n = kTextSize;
    return std::string(reinterpret_cast<const char*>(record.text), n);
}

std::optional<size_t> findRecord(const std::string& image, std::string& why) {
    size_t first = image.find(kMarker, 0, kMarkerSize);
    if (first == std::string::npos || first < kMarkerOffset) {
        why = "holds no document record (no marker)";
        return std::nullopt;
    }
    // recordAt below copies a whole DocumentImage without a check of its own, so the size is
    // tested first.
    if (first - kMarkerOffset + sizeof(DocumentImage) > image.size()) {
        why = "is cut short: its record starts " + decimal((long long)(image.size() - (first - kMarkerOffset))) +
              " bytes before its end, and a record is " + decimal((long long)sizeof(DocumentImage)) + " bytes";
        return std::nullopt;
    }
    size_t start = first - kMarkerOffset;
    size_t end = start + sizeof(DocumentImage);
    // A large record appended after the image may hold any bytes: only the
    // image before it is searched for other markers.
    size_t searched = image.size();
    DocumentImage slot = recordAt(image, start);
    if (isLargeStub(slot)) {
        uint64_t offset, length;
        largeStubPlace(slot, offset, length);
        // An offset that points into the record or past the image is not believed, and the whole
        // image is searched.
        if (offset >= end && offset < searched) searched = size_t(offset);
    }
    size_t others = 0;
    for (size_t at = image.find(kMarker, first + 1, kMarkerSize); at != std::string::npos && at < searched;
         at = image.find(kMarker, at + 1, kMarkerSize)) {
        // A marker that lies wholly inside the record is part of its text and does not count. One
        // that reaches even a byte past `end` does.
        if (at + kMarkerSize > end) others++;
    }
    if (others) {
        why = "holds the record's marker " + decimal(others + 1) +
              " times: the record is not known for sure";
        return std::nullopt;
    }
    return start;
}

bool needsLargeRecord(const std::string& text) {
    return text.size() > kTextSize || bodyLineStarts(text).size() > size_t(kMaxLines);
}

std::string largeRecordOf(const std::string& text, const uint8_t colours[3], const std::string& contents) {
    std::string out(kLargeHeadSize + text.size(), '\0');
    uint8_t* head = reinterpret_cast<uint8_t*>(out.data());
    std::memcpy(head + kLargeHeadSize, text.data(), text.size());
    // The text must already be in `out`, because the head is written from that copy.
    writeLargeHead(head + kLargeHeadSize, TextPosition(text.size()), colours, head);
    return out + contents;
}

std::string largeRecordContents(const std::string& record) {
    if (record.size() < kLargeHeadSize) return "";
    // The text's length comes from the head, so the list, if there is one, runs from there to the
    // end of the record with no padding to strip.
    const size_t end = kLargeHeadSize + size_t(largeFigures(reinterpret_cast<const uint8_t*>(record.data())).textLength);
    if (end >= record.size() || uint8_t(record[end]) != LinkMark) return "";
    return record.substr(end);
}

DocumentImage largeStub(uint64_t offset, uint64_t length, const uint8_t colours[3]) {
    DocumentImage r = makeDocumentImage(reinterpret_cast<const uint8_t*>(kLargeStubMagic), sizeof kLargeStubMagic,
                                        colours[0], colours[1], colours[2]);
    // Replaces the length of the magic with the value that marks a stub, low byte first.
    r.textLength[0] = uint8_t(kLargeStubLength & 0xFF);
    r.textLength[1] = uint8_t(kLargeStubLength >> 8);
    // Offset and length follow the magic as 8 bytes each, low byte first: an offset of 0x12345 is
    // stored as 45 23 01 and five zeros.
    for (int k = 0; k < 8; k++) {
        r.text[sizeof kLargeStubMagic + size_t(k)] = uint8_t(offset >> (8 * k));
        r.text[sizeof kLargeStubMagic + 8 + size_t(k)] = uint8_t(length >> (8 * k));
    }
    return r;
}

void checkLargeRecord(const std::string& record, const std::string& file, Diagnostics& out) {
    // The figures read below are used as lengths, so a faulty record goes no further.
    if (const char* fault = largeRecordFault(reinterpret_cast<const uint8_t*>(record.data()), record.size())) {
        out.push_back(Diagnostic{file, 1, 1, false, std::string("the large record is damaged: ") + fault});
        return;
    }
    const LargeRecordFigures f = largeFigures(reinterpret_cast<const uint8_t*>(record.data()));
    const std::string text = record.substr(kLargeHeadSize, f.textLength);
    auto refuse = [&](std::string message) { out.push_back(Diagnostic{file, 1, 1, false, std::move(message)}); };
    // The head is built anew from the text and colours and compared byte for byte; the list is not
    // needed for that.
    if (largeRecordOf(text, f.colours).compare(0, kLargeHeadSize, record, 0, kLargeHeadSize) != 0)
        refuse("the large record's line count or line index is not its text's");
    // What no source builds again: the record ravelin writes for its text
    // is another one.
    if (text.back() != ' ')
        refuse("the large record's text ends in the byte 0x" + hexDigits(uint8_t(text.back()), 2) +
               " where a record keeps one blank after the final line end");
    // After its text only the list of its anchors.
    std::vector<NamedLine> anchors;
    const std::string contents = largeRecordContents(record);
    // A list found here reaches the record's end, so the second test catches bytes after the text
    // that do not begin with LinkMark.
    if (!contents.empty() && !readContentsList(contents, anchors))
        refuse("the contents list after the large record's text is damaged");
    else if (record.size() != kLargeHeadSize + f.textLength + contents.size())
        refuse("the large record holds " + decimal((long long)(record.size() - kLargeHeadSize - f.textLength)) +
               " bytes after its text");
    if (!needsLargeRecord(text)) {
        const size_t lines = bodyLineStarts(text).size();
        refuse("the large record holds a text of " + decimal((long long)text.size()) + " bytes and " +
               decimal((long long)lines) + (lines == 1 ? " line" : " lines") +
               ", which the standard record holds: a source of it builds that record");
    }
}

DocumentImage recordAt(const std::string& image, size_t offset) {
    DocumentImage r;
    // Copied rather than cast, as the offset need not be aligned for the type. The caller makes
    // sure a whole record follows it.
    std::memcpy(&r, image.data() + offset, sizeof r);
    return r;
}

void checkRecord(const DocumentImage& record, const std::string& file, Diagnostics& out) {
    auto refuse = [&](int line, int column, std::string message) {
        out.push_back(Diagnostic{file, line, column, false, std::move(message)});
    };
    if (record.markerLength != 5 || std::memcmp(record.marker, "ZZZZZ", 5) != 0)
        refuse(1, 1, "the record's marker is damaged");
    unsigned length = textLengthOf(record);
    // A damaged marker still lets the other checks run, but a bad length stops them: they index
    // the text at length - 2 and length - 1.
    if (length < 2 || length > kTextSize) {
        refuse(1, 1, "the record's text length is " + decimal(length) + "; it must be 2 to 10000");
        return;
    }
    std::string text = recordText(record);
    SourcePlaces places = placesInText(text);
    if (uint8_t(text[length - 2]) != LineEnd)
        refuse(places[length - 2].line, places[length - 2].column,
               "the text does not end in a line end and one blank");
    else if (text[length - 1] != ' ')
        refuse(places[length - 1].line, places[length - 1].column,
               "the text ends in the byte 0x" + hexDigits(uint8_t(text[length - 1]), 2) +
                   " where a record keeps one blank after the final line end");
    // The viewer shows no more lines of the standard record than its index
    // holds; a source of more builds the large record.
    if (size_t lines = bodyLineStarts(text).size(); lines > size_t(kMaxLines))
        refuse(1, 1, "the record holds " + decimal((long long)lines) + " body lines, and the standard record " +
                         decimal(kMaxLines) + ": the viewer shows the first " + decimal(kMaxLines) +
                         ", and a source of it builds the large record");
    std::vector<NamedLine> anchors;
    const std::string contents = recordContents(record);
    if (!contents.empty() && !readContentsList(contents, anchors))
        refuse(places.back().line, places.back().column, "the contents list after the record's text is damaged");
    // A list already runs to the last byte that is not a blank, so this finds something only when
    // no list was recognised. The first such byte is reported, its position counted from 1.
    for (size_t i = length + contents.size(); i < kTextSize; i++) {
        if (record.text[i] != ' ') {
            refuse(places.back().line, places.back().column,
                   "the record holds bytes other than blanks after its text (at position " +
                       decimal(i + 1) + ")");
            break;
        }
    }
}
