// A document program for Windows: the system's main procedure with the
// record this image carries, run on the Windows console front end. The one
// place where the system and that front end meet.
#include <cstdio>

#include "document/document_image.h"
#include "platform/common/own_file.h"
#include "platform/windows/console.h"
#include "program/carried_document.h"

namespace {

void say(const char* s) { std::fputs(s, stderr); }

} // namespace

int main(int argc, char** argv) {
    if (!openCarriedDocument(mapOwnFile, argv, say)) return 1;
    return runOnConsole(argc, argv, showCarriedDocument,
                        DocumentText{carriedTextAllowed(), carriedTextRuns});
}
