#include "ravelin/record.h"

#include <cstring>

#include "document/control_codes.h"
#include "ravelin/document_text.h"
#include "ravelin/text_out.h"

namespace {

constexpr char kMarker[] = "\x05ZZZZZ"; // length byte and marker
constexpr size_t kMarkerSize = 6;
constexpr size_t kMarkerOffset = 2; // from the first byte of the record

} // namespace

DocumentImage fillRecord(const std::string& text, const uint8_t colours[3]) {
    return makeDocumentImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), colours[0], colours[1],
                             colours[2]);
}

std::string recordText(const DocumentImage& record) {
    size_t n = textLengthOf(record);
    if (n > kTextSize) n = kTextSize;
    return std::string(reinterpret_cast<const char*>(record.text), n);
}

std::optional<size_t> findRecord(const std::string& image, std::string& why) {
    size_t first = image.find(kMarker, 0, kMarkerSize);
    if (first == std::string::npos || first < kMarkerOffset ||
        first - kMarkerOffset + sizeof(DocumentImage) > image.size()) {
        why = "holds no document record (no marker)";
        return std::nullopt;
    }
    size_t start = first - kMarkerOffset;
    size_t end = start + sizeof(DocumentImage);
    size_t others = 0;
    for (size_t at = image.find(kMarker, first + 1, kMarkerSize); at != std::string::npos;
         at = image.find(kMarker, at + 1, kMarkerSize)) {
        if (at + kMarkerSize > end) others++;
    }
    if (others) {
        why = "holds the record's marker " + decimal(others + 1) +
              " times: the record is not known for sure";
        return std::nullopt;
    }
    return start;
}

DocumentImage recordAt(const std::string& image, size_t offset) {
    DocumentImage r;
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
    if (length < 2 || length > kTextSize) {
        refuse(1, 1, "the record's text length is " + decimal(length) + "; it must be 2 to 10000");
        return;
    }
    std::string text = recordText(record);
    std::vector<SourcePlace> places = placesInText(text);
    if (uint8_t(text[length - 2]) != LineEnd)
        refuse(places[length - 2].line, places[length - 2].column,
               "the text does not end in a line end and one blank");
    for (size_t i = length; i < kTextSize; i++) {
        if (record.text[i] != ' ') {
            refuse(places.back().line, places.back().column,
                   "the record holds bytes other than blanks after its text (at position " +
                       decimal(i + 1) + ")");
            break;
        }
    }
}
