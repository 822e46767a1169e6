#include "ravelin/record_block.h"

#include <cstring>
#include "ravelin/text_out.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kColoursSize = 3;
constexpr size_t kBeforeColours = sizeof(DocumentImage) - kColoursSize;

int sextet(char c) {
    const char* at = c ? std::strchr(kAlphabet, c) : nullptr;
    return at ? int(at - kAlphabet) : -1;
}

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
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
    size_t kept = kBeforeColours;
    while (kept > 0 && bytes[kept - 1] == ' ') kept--;
    std::string raw(reinterpret_cast<const char*>(bytes), kept);
    raw.append(reinterpret_cast<const char*>(bytes) + kBeforeColours, kColoursSize);

    std::string out;
    for (size_t i = 0; i < raw.size(); i += 3) {
        uint32_t n = uint32_t(uint8_t(raw[i])) << 16;
        if (i + 1 < raw.size()) n |= uint32_t(uint8_t(raw[i + 1])) << 8;
        if (i + 2 < raw.size()) n |= uint8_t(raw[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < raw.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < raw.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

std::optional<DocumentImage> decodeRecordBlock(std::string_view content, std::string& why) {
    std::string raw;
    uint32_t n = 0;
    int bits = 0;
    size_t padding = 0;
    for (char c : content) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padding++;
            continue;
        }
        int v = sextet(c);
        if (v < 0 || padding) {
            why = "holds a record block that is not base64";
            return std::nullopt;
        }
        n = (n << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            raw += char((n >> bits) & 0xFF);
        }
    }
    if (raw.size() < kColoursSize || raw.size() > sizeof(DocumentImage)) {
        why = "holds a record block of " + decimal((long long)raw.size()) + " bytes; a record has at most " +
              decimal((long long)sizeof(DocumentImage));
        return std::nullopt;
    }
    DocumentImage record;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&record);
    size_t head = raw.size() - kColoursSize;
    std::memcpy(bytes, raw.data(), head);
    std::memset(bytes + head, ' ', kBeforeColours - head);
    std::memcpy(bytes + kBeforeColours, raw.data() + head, kColoursSize);
    return record;
}
