#include "program/carried_document.h"

#include "document/large_record.h"
#include "program/program.h"

namespace {

// The large record, when the record slot holds its stub, and its size.
const uint8_t* largeDocument = nullptr;
size_t largeDocumentSize = 0;

const uint8_t* carriedText() { return largeDocument ? largeText(largeDocument) : documentImage.text; }
size_t carriedTextLength() {
    return largeDocument ? largeFigures(largeDocument).textLength : textLengthOf(documentImage);
}

// The large record the stub in the slot points to, read through `map`; null
// with `why` set when it is missing or damaged (`damaged`) or `map` cannot
// reach it.
const uint8_t* largeRecordOfStub(MapOwnFile map, const char*& why, bool& damaged) {
    uint64_t offset, length;
    largeStubPlace(documentImage, offset, length);
    const uint8_t* record = map(offset, length, why);
    largeDocumentSize = size_t(length);
    damaged = !record && !why;
    if (damaged) why = "it is cut short or cannot be read";
    if (!record) return nullptr;
    damaged = true;
    why = largeRecordFault(record, size_t(length));
    return why ? nullptr : record;
}

} // namespace

bool openCarriedDocument(MapOwnFile map, char** argv, void (*say)(const char*)) {
    if (!isLargeStub(documentImage)) return true;
    const char* why = nullptr;
    bool damaged = false;
    largeDocument = largeRecordOfStub(map, why, damaged);
    if (!why) return true;
    if (say) {
        say(argv[0] ? argv[0] : "viewer"); // argv[argc] is null
        say(damaged ? ": the document this program carries is damaged: " : ": cannot show its document: ");
        say(why);
        say("\n");
    }
    return false;
}

void showCarriedDocument() { runDocument(&documentImage, largeDocument, largeDocumentSize); }

bool carriedTextAllowed() { return textOutAllowed(carriedText(), carriedTextLength()); }
void carriedTextRuns(PlainTextRun run, void* context) {
    plainTextRuns(carriedText(), carriedTextLength(), run, context);
}
void carriedTitleRuns(PlainTextRun run, void* context) { titleRuns(carriedText(), carriedTextLength(), run, context); }
