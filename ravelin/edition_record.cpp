/*
 * Finds the record inside an edition's bytes, in a page's record block or a program's image, and
 * copies its text, contents list, colours and end into an EditionRecord. A standard record is
 * checked and unpacked at the end of readEditionRecord; a large one, whether decoded from a block
 * or found at the place a program's stub names, goes through largeRecordFound. Once a record has
 * been reached, what is wrong inside it goes to `faults` and the answer is still Found, while
 * `why` carries the reason for Damaged.
 */
#include "ravelin/edition_record.h"

#include <algorithm>
#include <optional>

#include "ravelin/record.h"
#include "ravelin/record_block.h"
#include "ravelin/text_out.h"

namespace {

EditionLookup largeRecordFound(const std::string& raw, const std::string& file, EditionRecord& record,
                               Diagnostics& faults) {
    checkLargeRecord(raw, file, faults);
    record.large = true;
    // Shorter than the head, the bytes hold no complete figures to read, so text and colours stay
    // as the caller had them; checkLargeRecord has already been given the same bytes.
    if (raw.size() < kLargeHeadSize) return EditionLookup::Found;
    const LargeRecordFigures f = largeFigures(reinterpret_cast<const uint8_t*>(raw.data()));
    // substr stops at the end of `raw`, so a textLength larger than what follows the head gives a
    // shorter text, not a read past the end.
    record.text = raw.substr(kLargeHeadSize, f.textLength);
    record.contents = largeRecordContents(raw);
    std::copy(f.colours, f.colours + 3, record.colours);
    record.lineCount = f.lineCount;
    record.indexShift = f.indexShift;
    return EditionLookup::Found;
}

} // namespace

EditionLookup readEditionRecord(const std::string& bytes, const std::string& file, EditionRecord& record,
                                Diagnostics& faults, std::string& why) {
    // A page's record is in its record block; a program's in its image,
    // whatever its text holds.
    const bool program = bytes.compare(0, 4, "\x7f" "ELF") == 0 || bytes.compare(0, 2, "MZ") == 0;
    std::optional<DocumentImage> image;
    if (!program && isPage(bytes)) {
        std::optional<std::pair<size_t, size_t>> block = findRecordBlock(bytes, why);
        std::string_view content;
        if (block) content = std::string_view(bytes).substr(block->first, block->second - block->first);
        std::optional<std::string> raw;
        if (block) raw = decodeBlockBytes(content, why);
        if (block) record.end = block->second;
        if (raw && isLargeBlock(*raw)) {
            record.kind = "page";
            return largeRecordFound(*raw, file, record, faults);
        }
        if (raw) image = decodeRecordBlock(content, why);
        if (!image) {
            why = "this page " + why;
            return EditionLookup::Damaged;
        }
        record.kind = "page";
    } else {
        std::optional<size_t> offset = findRecord(bytes, why);
        if (!offset) {
            if (!program) return EditionLookup::NotAnEdition;
            why = "this program " + why;
            return EditionLookup::Damaged;
        }
        image = recordAt(bytes, *offset);
        record.kind = "program";
        record.end = *offset + sizeof(DocumentImage);
        if (isLargeStub(*image)) {
            uint64_t at, length;
            largeStubPlace(*image, at, length);
            // `at` is tested first so that the subtraction cannot wrap, and at + length is not
            // formed before both tests pass, since that sum could overflow. With 1000 bytes, a
            // stub naming 200 bytes at 900 is refused, because only 100 remain.
            if (at > bytes.size() || length > bytes.size() - at) {
                why = "this program is cut short or damaged: its large record (" + unsignedDecimal(length) +
                      " bytes at " + unsignedDecimal(at) + ") lies beyond its end (" +
                      decimal((long long)bytes.size()) + " bytes)";
                return EditionLookup::Damaged;
            }
            record.end = size_t(at + length);
            return largeRecordFound(bytes.substr(size_t(at), size_t(length)), file, record, faults);
        }
    }
    checkRecord(*image, file, faults);
    record.text = recordText(*image);
    record.contents = recordContents(*image);
    record.colours[0] = image->barColour;
    record.colours[1] = image->textColour;
    record.colours[2] = image->styleColour;
    return EditionLookup::Found;
}
