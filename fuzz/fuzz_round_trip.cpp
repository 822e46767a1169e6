// Any record, in a program or a page, standard or large: `info`'s verdict,
// `source`'s result and the edition `build` makes of that source agree. A
// record `info` calls well-formed gets a source, and that source builds the
// very same edition again; a record it calls not well-formed gets none.
// Run with -close_fd_mask=3 (info and source write what they find).
//
// The input: a byte of choices (bit 0 a page, bit 1 a large record, bit 2
// colours of the input's own), two bytes (the standard record's textLength;
// for a large record, which of its figures to change and by how much), the
// three colours when chosen, then the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "document/large_record.h"
#include "ravelin/commands.h"
#include "ravelin/edition_writer.h"
#include "ravelin/record.h"
#include "ravelin/record_block.h"

namespace {

// A template as makeEdition takes it: a program image (an ELF file's first
// bytes, the empty record, more bytes), or a page with its empty record
// block as its first script.
std::string programTemplate() {
    std::string image = std::string("\x7f" "ELF", 4) + std::string(60, '\0');
    DocumentImage empty = fillRecord(std::string("\r "), kDefaultColours);
    image.append(reinterpret_cast<const char*>(&empty), sizeof empty);
    return image + std::string(16, '\0');
}

std::string pageTemplate() {
    return "<!DOCTYPE html>\n<title>Document</title>\n" + std::string(kRecordBlockStart) +
           std::string(kRecordBlockEnd) + "\n<script></script>\n";
}

constexpr size_t kRecordAt = 64; // the empty record's place in the program template

// A large record of `text` with one of its figures changed: `field` says
// which, `delta` by how much.
std::string changedLargeRecord(const std::string& text, const uint8_t colours[3], uint8_t field, uint8_t delta) {
    std::string large = largeRecordOf(text, colours);
    uint8_t* head = reinterpret_cast<uint8_t*>(large.data());
    switch (field % 6) {
    case 1: head[12] = uint8_t(head[12] + delta); break; // lineCount
    case 2: head[16] = uint8_t(head[16] + delta); break; // indexShift
    case 3: head[8] = uint8_t(head[8] - delta); break;   // textLength: bytes left after the text
    case 4: head[24] = uint8_t(head[24] + delta); break; // the index's second entry
    case 5: large.back() = char(delta); break;           // the text's last byte
    default: break;
    }
    return large;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const bool page = data[0] & 1, large = data[0] & 2, ownColours = data[0] & 4;
    uint8_t colours[3] = {kDefaultColours[0], kDefaultColours[1], kDefaultColours[2]};
    size_t at = 3;
    if (ownColours) {
        if (size < 6) return 0;
        std::memcpy(colours, data + 3, 3);
        at = 6;
    }
    std::string text(reinterpret_cast<const char*>(data + at), size - at);

    static const std::string kProgram = programTemplate(), kPage = pageTemplate();
    const std::string& templ = page ? kPage : kProgram;
    std::string edition = templ, why, expected;
    if (large) {
        // More lines than the standard record holds, after the input's text.
        std::string record = changedLargeRecord(text + std::string(7000, '\r') + " ", colours, data[1], data[2]);
        if (page) {
            std::optional<std::pair<size_t, size_t>> block = findRecordBlock(edition, why);
            edition.replace(block->first, 0, encodeLargeRecordBlock(record));
        } else {
            DocumentImage stub = largeStub(edition.size(), record.size(), colours);
            std::memcpy(edition.data() + kRecordAt, &stub, sizeof stub);
            edition += record;
        }
    } else {
        if (text.size() > kTextSize) return 0;
        DocumentImage record = fillRecord(text, colours);
        record.textLength[0] = data[1];
        record.textLength[1] = data[2];
        if (page) {
            // ravelin writes a page's record deflated; an older page holds it
            // plain, and its source builds the deflated one.
            std::optional<std::pair<size_t, size_t>> block = findRecordBlock(edition, why);
            expected = edition;
            expected.replace(block->first, 0, encodeDeflatedRecordBlock(record));
            edition.replace(block->first, 0, data[0] & 8 ? encodeRecordBlock(record) : encodeDeflatedRecordBlock(record));
        } else {
            std::memcpy(edition.data() + kRecordAt, &record, sizeof record);
        }
    }

    const int info = infoOfBytes(edition, "fuzz", SourceOptions{});
    std::string source;
    const int sourced = sourceOfBytes(edition, "fuzz", source);
    if ((info == 0) != (sourced == 0)) __builtin_trap();
    if (sourced != 0) return 0;

    // The source builds, and builds this edition.
    Diagnostics ds;
    DocumentText back = readSource(source, "fuzz", SourceOptions{}, ds);
    if (hasErrors(ds)) __builtin_trap();
    std::string again = templ;
    if (!makeEdition(again, page ? RecordForm::Page : RecordForm::Binary, back.bytes, back.colours, why, back.contents))
        __builtin_trap();
    if (again != (expected.empty() ? edition : expected)) __builtin_trap();
    return 0;
}
