/*
 * Turns records into the text of a page's block and back. Writing goes through encodeBlock, which
 * puts the digest first, with base64 after it or, for the deflated form, a "~" and seven-bit text.
 * Reading starts from the range findRecordBlock gives; both decoders pass the content through
 * plainBlock, so that they check a deflated block in the same base64 form as any other.
 * decodeBlockBytes lets a standard record's digest mismatch pass, so such a record is known to be
 * whole only once decodeRecordBlock accepts the same content. Each failure sets `why` to a clause
 * beginning "holds", which needs a subject before it.
 */
#include "ravelin/record_block.h"

#include "document/record_block.h"
#include "ravelin/deflate.h"
#include "ravelin/seven_bit.h"
#include "ravelin/text_out.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The digest, then the bytes as base64.
std::string encodeBlock(uint32_t digest, const uint8_t* raw, size_t size) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = kRecordDigestTag;
    out.reserve(kRecordDigestTagLength + 9 + (size + 2) / 3 * 4);
    // Highest four bits first, with leading zeros kept: 0x1A gives "0000001a". plainBlock steps
    // over a fixed kDigestLength, so the width must stay at eight digits.
    for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(digest >> shift) & 15];
    out += ' ';
    return out + base64Of(raw, size);
}

// Why a block is not whole, in the words info and build give.
std::string damagedBlock(RecordBlockFault fault) {
    // Both decoders return before calling this on None, so that case only completes the switch.
    std::string why;
    switch (fault) {
    case RecordBlockFault::None:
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
    return why + "; the document's record is damaged";
}

constexpr size_t kDigestLength = kRecordDigestTagLength + 9; // "crc32:", 8 digits, a blank

// A deflated block in its plain form (digest, base64 of the bytes), which
// the reading takes; any other block as it is. The deflated bytes follow
// the digest as seven-bit text after a "~" (as ravelin writes them) or as
// base64 after a "*" (as earlier pages hold them). Empty, with `why` set,
// when they are not of that form or do not inflate.
std::optional<std::string> plainBlock(std::string_view content, std::string& why) {
    size_t star = content.find_first_not_of(" \t\r\n");
    if (star == std::string_view::npos || content.compare(star, kRecordDigestTagLength, kRecordDigestTag) != 0)
        return std::string(content);
    // Now at the first character after the digest's blank. Content that ends before it, or has no
    // mark there, goes back unchanged, and the decoder's own reading names its fault.
    star += kDigestLength;
    if (star >= content.size() || (content[star] != '*' && content[star] != '~')) return std::string(content);
    std::optional<std::string> packed;
    if (content[star] == '~') {
        // The rest is taken untrimmed: a line feed or blank is a data value in seven-bit text, not
        // spacing.
        packed = sevenBitBytes(content.substr(star + 1));
    } else {
        // The base64 read as a large record's block reads it: its bytes.
        std::string stream(content.substr(0, star));
        stream += content.substr(star + 1);
        size_t size = 0;
        RecordBlockFault fault = readLargeRecordBlock(stream.data(), stream.size(), size);
        // WrongDigest is expected here, since the digest was taken from the record and not from
        // its deflated bytes. The bytes were decoded over the start of `stream`, hence the cut to
        // `size`.
        if (fault == RecordBlockFault::None || fault == RecordBlockFault::WrongDigest) packed = stream.substr(0, size);
    }
    std::optional<std::string> bytes;
    if (packed) bytes = inflated(*packed);
    if (!bytes) {
        why = "holds a record block that is cut or changed: its deflated bytes do not inflate; the document's "
              "record is damaged";
        return std::nullopt;
    }
    // The old digest is kept in front of the inflated bytes and not compared here; the decoder
    // that receives this form does that.
    return std::string(content.substr(0, star)) + base64Of(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
}

} // namespace

std::string base64Of(const uint8_t* raw, size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    // Three bytes make four characters, and "=" stands for each byte lacking in the last group.
    // The single byte 0x41 gives n = 0x410000, whose top two sextets are both 16, so the result is
    // "QQ==". No bytes give an empty string.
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

bool isPage(std::string_view bytes) {
    constexpr std::string_view kDoctype = "<!doctype html>";
    size_t at = bytes.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos || bytes.size() - at < kDoctype.size()) return false;
    // Matches the doctype in either letter case. The size test above keeps `at` within the bytes.
    for (char c : kDoctype) {
        char b = bytes[at++];
        if ((b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b) != c) return false;
    }
    size_t script = bytes.find("<script");
    // Only the first "<script" counts, so a page with another script before the block is refused.
    // substr stops at the end of the bytes, so a start tag cut short compares unequal.
    return script != std::string_view::npos && bytes.substr(script, kRecordBlockStart.size()) == kRecordBlockStart;
}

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
    // The first end tag after the start is the block's own, as neither base64 nor seven-bit text
    // can contain a "<".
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
    return encodeBlock(recordDigest(record), raw, size);
}

std::string encodeDeflatedRecordBlock(const DocumentImage& record) {
    uint8_t raw[sizeof(DocumentImage)];
    size_t size = recordBlockBytes(record, raw);
    // A size of 0 yields just the digest and its blank, which puts the "~" exactly where
    // plainBlock looks for it.
    std::string plain = encodeBlock(recordDigest(record), raw, 0);
    const std::string packed = deflated(std::string_view(reinterpret_cast<const char*>(raw), size));
    return plain + "~" + sevenBitText(packed);
}

std::string encodeLargeRecordBlock(const std::string& record) {
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(record.data());
    return encodeBlock(crc32Of(raw, record.size()), raw, record.size());
}

std::optional<std::string> decodeBlockBytes(std::string_view content, std::string& why) {
    std::optional<std::string> plain = plainBlock(content, why);
    if (!plain) return std::nullopt;
    std::string raw = std::move(*plain);
    size_t size = 0;
    RecordBlockFault fault = readLargeRecordBlock(raw.data(), raw.size(), size);
    // The bytes were decoded in place over the base64. The cut must come before isLargeBlock,
    // which would otherwise see leftover text as part of the record.
    raw.resize(size);
    // A standard record's digest is that of the whole record, checked when
    // the block is read as one (decodeRecordBlock); a large record's is that
    // of the bytes here.
    if (fault == RecordBlockFault::WrongDigest && !isLargeBlock(raw)) fault = RecordBlockFault::None;
    if (fault == RecordBlockFault::None) return raw;
    why = damagedBlock(fault);
    return std::nullopt;
}

bool isLargeBlock(const std::string& raw) {
    // The length is tested first, so bytes shorter than the marker are no large record. The
    // explicit lengths compare the whole marker, even across a zero byte.
    return raw.size() >= sizeof kLargeMarker && raw.compare(0, sizeof kLargeMarker, kLargeMarker, sizeof kLargeMarker) == 0;
}

std::optional<DocumentImage> decodeRecordBlock(std::string_view content, std::string& why) {
    std::optional<std::string> plain = plainBlock(content, why);
    if (!plain) return std::nullopt;
    DocumentImage record;
    // Unlike in decodeBlockBytes, a wrong digest is a failure here, and whatever was read into
    // `record` is dropped.
    RecordBlockFault fault = readRecordBlock(plain->data(), plain->size(), record);
    if (fault == RecordBlockFault::None) return record;
    why = damagedBlock(fault);
    return std::nullopt;
}
