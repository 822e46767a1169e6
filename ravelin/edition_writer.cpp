#include "ravelin/edition_writer.h"

#include <cstring>
#include <optional>
#include <utility>

#include "ravelin/record.h"
#include "ravelin/record_block.h"

bool makeEdition(std::string& image, RecordForm form, const std::string& text, const uint8_t colours[3],
                 std::string& why, const std::string& contents) {
    // A text the standard record cannot hold gets the large record: in a
    // page's record block, or appended to a program with a stub in its slot.
    const bool large = needsLargeRecord(text);
    const std::string largeBytes = large ? largeRecordOf(text, colours, contents) : std::string();
    if (form == RecordForm::Page) {
        std::optional<std::pair<size_t, size_t>> block = findRecordBlock(image, why);
        if (!block) {
            why = "the template page " + why;
            return false;
        }
        image.replace(block->first, block->second - block->first,
                      large ? encodeLargeRecordBlock(largeBytes) : encodeDeflatedRecordBlock(fillRecord(text, colours, contents)));
        return true;
    }
    std::optional<size_t> offset = findRecord(image, why);
    if (!offset) {
        why = "the template viewer " + why;
        return false;
    }
    const DocumentImage record = large ? largeStub(image.size(), largeBytes.size(), colours) : fillRecord(text, colours, contents);
    std::memcpy(image.data() + *offset, &record, sizeof record);
    image += largeBytes;
    return true;
}
