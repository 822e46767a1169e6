// The first-screen program: the system's main procedure with the record
// this image carries, run on the first screen's front end up to its first
// wait for a key (platform/snapshot/first_screen.h). Only ravelin carries
// this program and runs it, to draw a page's first screen ahead; no
// document program holds this front end. It reads no environment and no
// command line. ravelin gives it its own image as standard input, where a
// large record is mapped from (no /proc needed).
#include <unistd.h>

#include "document/document_image.h"
#include "platform/common/own_file.h"
#include "platform/snapshot/first_screen.h"
#include "program/carried_document.h"

namespace {

const uint8_t* mapStandardInput(uint64_t offset, uint64_t length, const char*& why) {
    return mapFileRange(STDIN_FILENO, offset, length, why);
}

} // namespace

int main() {
    if (!openCarriedDocument(mapStandardInput, nullptr, nullptr)) return 1;
    writeFirstScreen(showCarriedDocument);
}
