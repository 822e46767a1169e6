// A document program for Windows: the system's main procedure with the
// record this image carries, run on the Windows console front end. The one
// place where the system and that front end meet.
#include <cstdio>

#include "document/document_image.h"
#include "document/plain_text.h"
#include "platform/common/own_file.h"
#include "platform/windows/console.h"
#include "program/program.h"

extern const DocumentImage documentImage;

namespace {

// The large record, when the record slot holds its stub.
const uint8_t* largeDocument = nullptr;

void showDocument() { runDocument(&documentImage, largeDocument); }

const uint8_t* documentText() { return carriedText(documentImage, largeDocument); }
size_t documentTextLength() { return carriedTextLength(documentImage, largeDocument); }

void documentRuns(TextRun run, void* context) { plainTextRuns(documentText(), documentTextLength(), run, context); }

} // namespace

int main(int argc, char** argv) {
    const char* why = nullptr;
    bool damaged = false;
    largeDocument = largeRecordOfStub(documentImage, mapOwnFile, why, damaged);
    if (why) {
        std::fprintf(stderr, "%s%s%s\n", argc > 0 ? argv[0] : "viewer", largeRecordRefusal(damaged), why);
        return 1;
    }
    return runOnConsole(argc, argv, showDocument,
                        DocumentText{textOutAllowed(documentText(), documentTextLength()), documentRuns});
}
