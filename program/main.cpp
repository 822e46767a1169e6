// A document program: the system's main procedure with the record this
// image carries, run on the terminal front end. The one place where the
// system and a front end meet.
#include "document/document_image.h"
#include "document/plain_text.h"
#include "platform/terminal/terminal.h"
#include "program/program.h"

extern const DocumentImage documentImage;

namespace {

void showDocument() { runProgram(documentImage); }

void documentRuns(TextRun run, void* context) { plainTextRuns(documentImage, run, context); }
void documentTitle(TextRun run, void* context) { titleRuns(documentImage, run, context); }

} // namespace

int main(int argc, char** argv) {
    return runOnTerminal(argc, argv, showDocument, DocumentText{textOutAllowed(documentImage), documentRuns, documentTitle});
}
