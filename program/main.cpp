// A document program: the system's main procedure with the record this
// image carries, run on the terminal front end. The one place where the
// system and the terminal meet.
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "document/document_image.h"
#include "document/plain_text.h"
#include "platform/common/own_file.h"
#include "platform/terminal/terminal.h"
#include "program/key_loop.h"
#include "program/program.h"

extern const DocumentImage documentImage;

namespace {

// The large record, when the record slot holds its stub.
const uint8_t* largeDocument = nullptr;

void showDocument() { runDocument(&documentImage, largeDocument); }

const uint8_t* documentText() { return carriedText(documentImage, largeDocument); }
size_t documentTextLength() { return carriedTextLength(documentImage, largeDocument); }

void documentRuns(TextRun run, void* context) {
    plainTextRuns(documentText(), documentTextLength(), run, context);
}
void documentTitle(TextRun run, void* context) { titleRuns(documentText(), documentTextLength(), run, context); }

void say(const char* s) {
    ssize_t ignored = ::write(STDERR_FILENO, s, std::strlen(s));
    (void)ignored;
}

} // namespace

int main(int argc, char** argv) {
    const char* why = nullptr;
    bool damaged = false;
    largeDocument = largeRecordOfStub(documentImage, mapOwnFile, why, damaged);
    if (why) {
        say(argc > 0 ? argv[0] : "viewer");
        say(largeRecordRefusal(damaged));
        say(why);
        say("\n");
        return 1;
    }
    // ravelin's `view --watch` marks its own copy of the template: a 0 in the
    // record's next-to-last byte, where a text leaves its line end or blank,
    // and in the last the descriptor of the page the view's top line is kept in.
    // The page is taken only from a descriptor sealed as ravelin seals it.
    const int kept = documentImage.text[kTextSize - 1];
    if (documentImage.text[kTextSize - 2] == 0 && ::fcntl(kept, F_GET_SEALS) == kKeptTopLineSeals) {
        void* page = ::mmap(nullptr, sizeof(LineNumber), PROT_READ | PROT_WRITE, MAP_SHARED, kept, 0);
        if (page != MAP_FAILED) keptTopLine = static_cast<LineNumber*>(page);
    }
    return runOnTerminal(argc, argv, showDocument,
                         DocumentText{textOutAllowed(documentText(), documentTextLength()), documentRuns, documentTitle});
}
