#include "ravelin/record_block.h"

#include "document/record_block.h"
#include "ravelin/text_out.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

std::optional<std::pair<size_t, size_t>> findRecordBlock(std::string_view page, std::string& why) {
    size_t start = page.find(kRecordBlockStart);
    if (start == std::string_view::npos) {
        why = "holds no record block";
        return std::nullopt;
    }
    if (page.find(kRecordBlockStart, start + 1) != std::string_view::npos) {
        why = "holds more than one record block: the record is not known for sure";
        return std::nullopt;
    }
    size_t begin = start + kRecordBlockStart.size();
    size_t end = page.find(kRecordBlockEnd, begin);
    if (end == std::string_view::npos) {
        why = "holds a record block that does not end";
        return std::nullopt;
    }
    return std::make_pair(begin, end);
}

std::string encodeRecordBlock(const DocumentImage& record) {
    uint8_t raw[sizeof(DocumentImage)];
    size_t size = recordBlockBytes(record, raw);
    static constexpr char kHex[] = "0123456789abcdef";
    uint32_t digest = recordDigest(record);
    std::string out = kRecordDigestTag;
    for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(digest >> shift) & 15];
    out += ' ';
    for (size_t i = 0; i < size; i += 3) {
        uint32_t n = uint32_t(raw[i]) << 16;
        if (i + 1 < size) n |= uint32_t(raw[i + 1]) << 8;
        if (i + 2 < size) n |= raw[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < size ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < size ? kAlphabet[n & 63] : '=';
    }
    return out;
}

std::optional<DocumentImage> decodeRecordBlock(std::string_view content, std::string& why) {
    DocumentImage record;
    switch (readRecordBlock(content.data(), content.size(), record)) {
    case RecordBlockFault::None:
        return record;
    case RecordBlockFault::Empty:
        why = "holds an empty record block";
        break;
    case RecordBlockFault::NoDigest:
        why = "holds a record block without its digest";
        break;
    case RecordBlockFault::NotBase64:
        why = "holds a record block that is not base64";
        break;
    case RecordBlockFault::WrongLength:
        why = "holds a record block of the wrong length: a record has 3 to " +
              decimal((long long)sizeof(DocumentImage)) + " bytes there";
        break;
    case RecordBlockFault::WrongDigest:
        why = "holds a record block that is cut or changed: its bytes do not match its digest";
        break;
    }
    why += "; the document's record is damaged";
    return std::nullopt;
}
