/*
 * Packs an author's source into a block, puts it into an edition, finds it there again and takes
 * it out. blockOf makes the head and packed bytes, and carrySource either wraps them as text in a
 * page's script element or appends them raw to a program with a trailer. findCarriedSource undoes
 * whichever wrapping it meets and hands the block to readBlock, which checks it before it fills
 * the result. The writing and reading sides share the constants below and must change together.
 */
#include "ravelin/carried_source.h"

#include <zlib.h>

#include "document/record_block.h"
#include "ravelin/program_file.h"
#include "ravelin/record_block.h"
#include "ravelin/sha256.h"
#include "ravelin/text_out.h"

namespace {

constexpr std::string_view kStart("\x07RAVSRCB", 8);
constexpr std::string_view kEnd("\x07RAVSRCE", 8);
constexpr std::string_view kElementEnd = "</script>\n";
constexpr uint8_t kDeflate = 1;
constexpr size_t kDigestSize = 32;
// The head is 58 bytes: marker at 0, form at 8, method at 9, source length at 10, packed length at
// 18, digest at 26, packed bytes from 58. readBlock uses these offsets as plain numbers, so a new
// field moves them too.
constexpr size_t kHeadSize = 8 + 1 + 1 + 8 + 8 + kDigestSize;
constexpr size_t kTrailerSize = 8 + 8;

void put64(std::string& out, uint64_t n) {
    for (int i = 0; i < 8; i++) out += char(uint8_t(n >> (8 * i)));
}

// The reverse of put64: it starts from the highest byte, so 02 01 and six zeros give 258. It does
// not check the range; the caller makes sure that 8 bytes stand at `at`.
uint64_t get64(std::string_view b, size_t at) {
    uint64_t n = 0;
    for (int i = 7; i >= 0; i--) n = n << 8 | uint8_t(b[at + i]);
    return n;
}

// The SHA-256 of `bytes` as its 32 bytes.
std::string digestOf(std::string_view bytes) {
    // value takes digits and lower-case letters only: "3f" becomes 3 << 4 | 15, or 63.
    const std::string hex = sha256Hex(bytes);
    std::string raw;
    auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (size_t i = 0; i + 1 < hex.size(); i += 2) raw += char(value(hex[i]) << 4 | value(hex[i + 1]));
    return raw;
}

// The block without its end: the head and the packed source; empty when
// zlib cannot pack it.
std::string blockOf(const std::string& source, CarriedForm form) {
    uLongf packedSize = compressBound(uLong(source.size()));
    std::string packed(packedSize, '\0');
    // One level, so that an edition built twice is the same file; level 9
    // packs a text a thousandth smaller than 6 and takes a third longer.
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(source.data()), uLong(source.size()), 6) != Z_OK)
        return std::string();
    // compress2 has put the true size in packedSize. The spare room goes before packed.size() is
    // written into the head, since readBlock wants that length to match exactly.
    packed.resize(packedSize);
    std::string block(kStart);
    block += char(form);
    block += char(kDeflate);
    put64(block, source.size());
    put64(block, packed.size());
    block += digestOf(source);
    return block + packed;
}

// Reads a block's head and packed bytes (its end taken off).
CarriedLookup readBlock(std::string_view b, CarriedSource& out, std::string& why) {
    // Set ahead for the failures below, which each add their own ending; cleared on success.
    why = "its author's source is damaged: ";
    if (b.size() < kHeadSize || b.substr(0, kStart.size()) != kStart) {
        why += "the block is cut short";
        return CarriedLookup::Damaged;
    }
    const uint8_t form = uint8_t(b[8]), method = uint8_t(b[9]);
    const uint64_t length = get64(b, 10), packed = get64(b, 18);
    if (form > uint8_t(CarriedForm::Markdown) || method != kDeflate) {
        why += "a form or packing this ravelin does not know";
        return CarriedLookup::Damaged;
    }
    // Deflate makes at most about 1032 bytes of one: a longer claim is no
    // block of ours, and is not given room.
    if (packed != b.size() - kHeadSize || length > kLargestSource || length > packed * 1040 + 64) {
        why += "its lengths do not match the block";
        return CarriedLookup::Damaged;
    }
    // Room is taken only after the lengths have passed. The packed length equals the bytes at
    // hand, so the product in the test stays small: 100 packed bytes allow a source of at most
    // 104064.
    std::string source(size_t(length), '\0');
    uLongf made = uLongf(length);
    const int z = uncompress(reinterpret_cast<Bytef*>(source.data()), &made,
                             reinterpret_cast<const Bytef*>(b.data() + kHeadSize), uLong(packed));
    // A stream that ends early can still give Z_OK, hence the test of made; the digest then covers
    // the content itself.
    if (z != Z_OK || made != length || digestOf(source) != b.substr(26, kDigestSize)) {
        why += "its bytes do not match its digest";
        return CarriedLookup::Damaged;
    }
    // `out` is first touched here, so a damaged block leaves the caller's record as it was.
    out.form = CarriedForm(form);
    out.bytes = std::move(source);
    out.packedSize = size_t(packed);
    why.clear();
    return CarriedLookup::Found;
}

// Where a page's source element begins and its content ends; npos when the
// page has none.
size_t elementAt(std::string_view page) { return page.rfind(kSourceBlockStart); }

} // namespace

bool carrySource(std::string& edition, RecordForm form, const std::string& source, CarriedForm sourceForm) {
    std::string block = blockOf(source, sourceForm);
    if (block.empty()) return false;
    if (form == RecordForm::Page) {
        std::string element = std::string(kSourceBlockStart) + encodeLargeRecordBlock(block) + std::string(kElementEnd);
        // The last "</body>" is taken, as the document's text may hold the same word earlier; a
        // page without one gets the element at its end.
        size_t body = edition.rfind("</body>");
        edition.insert(body == std::string::npos ? edition.size() : body, element);
        return true;
    }
    // Taken before the trailer is added: the stored length counts the head and packed bytes, not
    // the 16 bytes of the trailer.
    const size_t length = block.size();
    edition += block;
    put64(edition, length);
    edition += kEnd;
    return true;
}

CarriedLookup findCarriedSource(std::string_view edition, size_t recordEnd, CarriedSource& source,
                                std::string& why) {
    // An element that starts before recordEnd is not taken for a carried source.
    if (size_t at = elementAt(edition); at != std::string_view::npos && at >= recordEnd) {
        const size_t begin = at + kSourceBlockStart.size();
        const size_t end = edition.find("</script>", begin);
        if (end == std::string_view::npos) {
            why = "its author's source is damaged: its block does not end";
            return CarriedLookup::Damaged;
        }
        // A copy, because readLargeRecordBlock decodes in place and leaves the block in the first
        // `size` bytes.
        std::string raw(edition.substr(begin, end - begin));
        size_t size = 0;
        if (readLargeRecordBlock(raw.data(), raw.size(), size) != RecordBlockFault::None) {
            why = "its author's source is damaged: its block is cut or changed";
            return CarriedLookup::Damaged;
        }
        return readBlock(std::string_view(raw).substr(0, size), source, why);
    }
    if (edition.size() >= recordEnd + kTrailerSize && edition.substr(edition.size() - kEnd.size()) == kEnd) {
        const uint64_t length = get64(edition, edition.size() - kTrailerSize);
        // The block must fit between the record and the trailer: in a file of 1000 bytes whose
        // record ends at 600, it may take at most 1000 - 16 - 600 = 384. This also keeps the
        // subtraction below from wrapping.
        if (length > edition.size() - kTrailerSize - recordEnd) {
            why = "its author's source is damaged: the block is longer than the file";
            return CarriedLookup::Damaged;
        }
        return readBlock(edition.substr(edition.size() - kTrailerSize - size_t(length), size_t(length)), source, why);
    }
    if (edition.find(kStart, recordEnd) != std::string_view::npos) {
        why = "its author's source is damaged: the block is cut short";
        return CarriedLookup::Damaged;
    }
    return CarriedLookup::None;
}

std::string withoutCarriedSource(std::string_view edition) {
    if (size_t at = elementAt(edition); at != std::string_view::npos) {
        // The line end belongs to kElementEnd, so the cut removes just what carrySource inserted.
        // When no such end is found, the edition comes back whole.
        const size_t end = edition.find(kElementEnd, at);
        if (end == std::string_view::npos) return std::string(edition);
        return std::string(edition.substr(0, at)) + std::string(edition.substr(end + kElementEnd.size()));
    }
    if (edition.size() >= kTrailerSize && edition.substr(edition.size() - kEnd.size()) == kEnd) {
        const uint64_t length = get64(edition, edition.size() - kTrailerSize);
        if (length <= edition.size() - kTrailerSize)
            return std::string(edition.substr(0, edition.size() - kTrailerSize - size_t(length)));
    }
    return std::string(edition);
}

const char* carriedFormName(CarriedForm form) {
    switch (form) {
    case CarriedForm::Cp437: return "cp437";
    case CarriedForm::Plain: return "plain";
    case CarriedForm::Markdown: return "markdown";
    default: return "readable";
    }
}
