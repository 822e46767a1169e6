// A document program: the system's main procedure with the record this
// image carries, run on the terminal front end. The one place where the
// system and the terminal meet.
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "document/document_image.h"
#include "platform/common/own_file.h"
#include "platform/common/write_all.h"
#include "platform/terminal/terminal.h"
#include "program/carried_document.h"
#include "program/key_loop.h"

namespace {

void say(const char* s) { writeAll(STDERR_FILENO, s, std::strlen(s)); }

} // namespace

int main(int argc, char** argv) {
    if (!openCarriedDocument(mapOwnFile, argv, say)) return 1;
    // ravelin's `view --watch` marks its own copy of the template: a 0 in the
    // record's next-to-last byte, where a text leaves its line end or blank,
    // and in the last the descriptor of the page the view's top line is kept in.
    // The page is taken only from a descriptor sealed as ravelin seals it.
    const int kept = documentImage.text[kTextSize - 1];
    if (documentImage.text[kTextSize - 2] == 0 && ::fcntl(kept, F_GET_SEALS) == kKeptTopLineSeals) {
        void* page = ::mmap(nullptr, sizeof(LineNumber), PROT_READ | PROT_WRITE, MAP_SHARED, kept, 0);
        if (page != MAP_FAILED) keptTopLine = static_cast<LineNumber*>(page);
    }
    return runOnTerminal(argc, argv, showCarriedDocument,
                         DocumentText{carriedTextAllowed(), carriedTextRuns, carriedTitleRuns});
}
