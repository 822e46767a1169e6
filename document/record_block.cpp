#include "document/record_block.h"

#include <cstring>

namespace {

constexpr size_t kColoursSize = 3;
constexpr size_t kBeforeColours = sizeof(DocumentImage) - kColoursSize;

bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

int lowerHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

uint32_t crc32Of(const uint8_t* bytes, size_t size) {
    // Four bits at a step from a table of 16 (64 bytes): a quarter of the
    // steps of bit by bit, for the check the page's first screen waits for.
    static const uint32_t kNibble[16] = {
        0x00000000, 0x1DB71064, 0x3B6E20C8, 0x26D930AC, 0x76DC4190, 0x6B6B51F4, 0x4DB26158, 0x5005713C,
        0xEDB88320, 0xF00F9344, 0xD6D6A3E8, 0xCB61B38C, 0x9B64C2B0, 0x86D3D2D4, 0xA00AE278, 0xBDBDF21C};
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; i++) {
        crc ^= bytes[i];
        crc = (crc >> 4) ^ kNibble[crc & 15];
        crc = (crc >> 4) ^ kNibble[crc & 15];
    }
    return ~crc;
}

uint32_t recordDigest(const DocumentImage& record) {
    return crc32Of(reinterpret_cast<const uint8_t*>(&record), sizeof record);
}

size_t recordBlockBytes(const DocumentImage& record, uint8_t (&out)[sizeof(DocumentImage)]) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
    size_t kept = kBeforeColours;
    while (kept > 0 && bytes[kept - 1] == ' ') kept--;
    std::memcpy(out, bytes, kept);
    std::memcpy(out + kept, bytes + kBeforeColours, kColoursSize);
    return kept + kColoursSize;
}

namespace {

// The digest after the blanks that may open the content; `at` ends past it.
RecordBlockFault readDigest(const char* content, size_t length, size_t& at, uint32_t& digest) {
    at = 0;
    while (at < length && isBlank(content[at])) at++;
    if (at == length) return RecordBlockFault::Empty;

    if (length - at < kRecordDigestTagLength + 8 ||
        std::memcmp(content + at, kRecordDigestTag, kRecordDigestTagLength) != 0)
        return RecordBlockFault::NoDigest;
    at += kRecordDigestTagLength;
    digest = 0;
    for (size_t end = at + 8; at < end; at++) {
        int v = lowerHexValue(content[at]);
        if (v < 0) return RecordBlockFault::NoDigest;
        digest = digest << 4 | uint32_t(v);
    }
    if (at < length && !isBlank(content[at])) return RecordBlockFault::NoDigest;
    return RecordBlockFault::None;
}

// The base64 from `at` into `out`, at most `room` bytes; their number in
// `n`. `out` may be the content itself: a byte is written only after the
// characters it comes from have been read.
RecordBlockFault readBase64(const char* content, size_t at, size_t length, uint8_t* out, size_t room, size_t& n) {
    n = 0;
    uint32_t bits = 0;
    int held = 0;
    bool ended = false; // after '=': only more '=' and blanks
    for (; at < length; at++) {
        char c = content[at];
        if (isBlank(c)) continue;
        if (c == '=') {
            ended = true;
            continue;
        }
        int v = base64Value(c);
        if (v < 0 || ended) return RecordBlockFault::NotBase64;
        bits = bits << 6 | uint32_t(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            if (n == room) return RecordBlockFault::WrongLength;
            out[n++] = uint8_t(bits >> held);
        }
    }
    return RecordBlockFault::None;
}

} // namespace

RecordBlockFault readRecordBlock(const char* content, size_t length, DocumentImage& record) {
    size_t at;
    uint32_t digest;
    RecordBlockFault fault = readDigest(content, length, at, digest);
    if (fault != RecordBlockFault::None) return fault;

    // The bytes go straight into the record; the colours, last in the
    // block, are moved to their place once the length is known.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&record);
    size_t n;
    fault = readBase64(content, at, length, bytes, sizeof record, n);
    if (fault != RecordBlockFault::None) return fault;
    if (n < kColoursSize) return RecordBlockFault::WrongLength;
    size_t head = n - kColoursSize;
    uint8_t colours[kColoursSize];
    std::memcpy(colours, bytes + head, kColoursSize);
    std::memset(bytes + head, ' ', kBeforeColours - head);
    std::memcpy(bytes + kBeforeColours, colours, kColoursSize);
    return recordDigest(record) == digest ? RecordBlockFault::None : RecordBlockFault::WrongDigest;
}

RecordBlockFault readLargeRecordBlock(char* content, size_t length, size_t& size) {
    size = 0;
    size_t at;
    uint32_t digest;
    RecordBlockFault fault = readDigest(content, length, at, digest);
    if (fault != RecordBlockFault::None) return fault;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(content);
    fault = readBase64(content, at, length, bytes, length, size);
    if (fault != RecordBlockFault::None) return fault;
    return crc32Of(bytes, size) == digest ? RecordBlockFault::None : RecordBlockFault::WrongDigest;
}
