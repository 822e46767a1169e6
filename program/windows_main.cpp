// A document program for Windows: the system's main procedure with the
// record this image carries, run on the Windows console front end. The one
// place where the system and that front end meet.
#include "document/document_image.h"
#include "document/plain_text.h"
#include "platform/windows/console.h"
#include "program/program.h"

extern const DocumentImage documentImage;

namespace {

void showDocument() { runProgram(documentImage); }

void documentRuns(TextRun run, void* context) { plainTextRuns(documentImage, run, context); }

} // namespace

int main(int argc, char** argv) {
    return runOnConsole(argc, argv, showDocument, DocumentText{textOutAllowed(documentImage), documentRuns});
}
