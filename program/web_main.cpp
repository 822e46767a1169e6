// A document page: the system's main procedure with the record the page
// carries, run on the web front end. The one place where the system and
// the browser's front end meet, as main.cpp is for the terminal.
#include "document/document_image.h"
#include "document/large_record.h"
#include "platform/web/web_page.h"
#include "program/program.h"

namespace {

DocumentImage record;
// The large record, when the page carries one.
const uint8_t* largeDocument = nullptr;

void showDocument() {
    if (largeDocument) runLargeProgram(largeDocument);
    runProgram(record);
}

} // namespace

int main() {
    // The template page and every page ravelin writes hold a record block;
    // a page without one, or with a damaged large record, shows the empty
    // document rather than garbage.
    size_t size = 0;
    largeDocument = readLargePageRecord(size);
    if (largeDocument && largeRecordFault(largeDocument, size)) largeDocument = nullptr;
    if (!largeDocument && !readPageRecord(reinterpret_cast<uint8_t*>(&record), sizeof record)) {
        const uint8_t empty[] = {13, ' '};
        record = makeDocumentImage(empty, sizeof empty, 0x9B, 0x1A, 0x1E);
    }
    runOnPage(showDocument);
}
