// A document page: the system's main procedure with the record the page
// carries, run on the web front end. The one place where the system and
// the browser's front end meet, as main.cpp is for the terminal.
#include "document/document_image.h"
#include "document/record_block.h"
#include "platform/web/web_page.h"
#include "program/program.h"

namespace {

DocumentImage record;

void showDocument() { runProgram(record); }

} // namespace

int main() {
    // Every page ravelin writes holds its record with the record's digest;
    // a block that is not whole (empty as in the template page, cut, changed)
    // is refused rather than shown as an empty or partial document.
    static char block[16384];
    size_t length = readPageRecordBlock(block, sizeof block);
    if (length >= sizeof block || readRecordBlock(block, length, record) != RecordBlockFault::None)
        refuseOnPage("This page cannot show its document: the document's record is damaged.");
    runOnPage(showDocument);
}
