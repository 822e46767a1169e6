// A document page: the system's main procedure with the record the page
// carries, run on the web front end. The one place where the system and
// the browser's front end meet, as main.cpp is for the terminal.
#include "document/document_image.h"
#include "platform/web/web_page.h"
#include "program/program.h"

namespace {

DocumentImage record;

void showDocument() { runProgram(record); }

} // namespace

int main() {
    // The template page and every page ravelin writes hold a record block;
    // a page without one shows the empty document rather than garbage.
    if (!readPageRecord(reinterpret_cast<uint8_t*>(&record), sizeof record)) {
        const uint8_t empty[] = {13, ' '};
        record = makeDocumentImage(empty, sizeof empty, 0x9B, 0x1A, 0x1E);
    }
    runOnPage(showDocument);
}
