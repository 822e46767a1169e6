#include "ravelin/record_block.h"

#include <cstring>
#include "ravelin/text_out.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kColoursSize = 3;
constexpr size_t kBeforeColours = sizeof(DocumentImage) - kColoursSize;

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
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
    return encodeLargeRecordBlock(raw);
}

std::string encodeLargeRecordBlock(const std::string& raw) {
    std::string out;
    out.reserve((raw.size() + 2) / 3 * 4);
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

std::optional<std::string> decodeBlockBytes(std::string_view content, std::string& why) {
    std::string raw;
    raw.reserve(content.size() / 4 * 3);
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
    return raw;
}

bool isLargeBlock(const std::string& raw) {
    return raw.size() >= sizeof kLargeMarker && raw.compare(0, sizeof kLargeMarker, kLargeMarker, sizeof kLargeMarker) == 0;
}

std::optional<DocumentImage> decodeRecordBlock(std::string_view content, std::string& why) {
    std::optional<std::string> decoded = decodeBlockBytes(content, why);
    if (!decoded) return std::nullopt;
    const std::string& raw = *decoded;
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
