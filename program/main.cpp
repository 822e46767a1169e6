// A document program: the system's main procedure with the record this
// image carries, run on the terminal front end. The one place where the
// system and a front end meet.
#include "document/document_image.h"
#include "platform/terminal/terminal.h"
#include "program/program.h"

extern const DocumentImage documentImage;

namespace {

void showDocument() { runProgram(documentImage); }

} // namespace

int main(int argc, char** argv) { return runOnTerminal(argc, argv, showDocument); }
