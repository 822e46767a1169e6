// A document page: the system's main procedure with the record the page
// carries, run on the web front end. The one place where the system and
// the browser's front end meet, as main.cpp is for the terminal.
#include <cstdlib>

#include "document/document_image.h"
#include "document/large_record.h"
#include "document/record_block.h"
#include "platform/web/web_page.h"
#include "program/program.h"

namespace {

DocumentImage record;
// The large record, when the page carries one, and its size.
const uint8_t* largeDocument = nullptr;
size_t largeDocumentSize = 0;

void showDocument() { runDocument(&record, largeDocument, largeDocumentSize); }

// The large record of a block of `length` characters: read whole into
// memory of its own and decoded there; null when it is not whole or not sound.
const uint8_t* largeRecordOfBlock(size_t length) {
    char* text = static_cast<char*>(std::malloc(length + 1));
    size_t size = 0;
    if (!text || readPageRecordBlock(text, length + 1) != length ||
        readLargeRecordBlock(text, length, size) != RecordBlockFault::None)
        return nullptr;
    const uint8_t* large = reinterpret_cast<const uint8_t*>(text);
    largeDocumentSize = size;
    return largeRecordCheck(large, size) == LargeFault::None ? large : nullptr;
}

} // namespace

int main() {
    // Every page ravelin writes holds its record with the record's digest;
    // a block that is not whole (empty as in the template page, cut, changed)
    // is refused rather than shown as an empty or partial document.
    // A block longer than any standard record's is a large record's.
    static char block[16384];
    size_t length = readPageRecordBlock(block, sizeof block);
    if (length >= sizeof block ? !(largeDocument = largeRecordOfBlock(length))
                               : readRecordBlock(block, length, record) != RecordBlockFault::None)
        refuseOnPage("This page cannot show its document: the document's record is damaged.");
    runOnPage(showDocument);
}
