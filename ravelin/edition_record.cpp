#include "ravelin/edition_record.h"

#include <optional>

#include "ravelin/record.h"
#include "ravelin/record_block.h"

EditionLookup readEditionRecord(const std::string& bytes, const std::string& file, EditionRecord& record,
                                Diagnostics& faults, std::string& why) {
    // A page's record is in its record block; a program's in its image.
    std::optional<DocumentImage> image;
    if (bytes.find(kRecordBlockStart) != std::string::npos) {
        std::optional<std::pair<size_t, size_t>> block = findRecordBlock(bytes, why);
        if (block)
            image = decodeRecordBlock(std::string_view(bytes).substr(block->first, block->second - block->first),
                                      why);
        if (!image) {
            why = "this page " + why;
            return EditionLookup::Damaged;
        }
        record.kind = "page";
    } else {
        std::optional<size_t> offset = findRecord(bytes, why);
        if (!offset) {
            if (bytes.compare(0, 4, "\x7f" "ELF") != 0 && bytes.compare(0, 2, "MZ") != 0)
                return EditionLookup::NotAnEdition;
            why = "this program " + why;
            return EditionLookup::Damaged;
        }
        image = recordAt(bytes, *offset);
        record.kind = "program";
    }
    checkRecord(*image, file, faults);
    record.text = recordText(*image);
    record.colours[0] = image->barColour;
    record.colours[1] = image->textColour;
    record.colours[2] = image->styleColour;
    return EditionLookup::Found;
}
