// The record of the template viewer: an empty document (one empty line),
// default colours. `ravelin` finds it through its marker and writes each
// program with its own record in its place. It lives in a translation unit
// of its own, and the viewer reaches it only through `documentRecord`, so
// the compiler cannot fold any of its bytes into the viewer's code.
#include "document/control_codes.h"
#include "document/document_image.h"

namespace {

constexpr DocumentImage emptyRecord() {
    DocumentImage r{};
    r.textLength[0] = 2;
    r.textLength[1] = 0;
    r.markerLength = 5;
    for (char& c : r.marker) c = 'Z';
    for (uint8_t& b : r.text) b = ' ';
    r.text[0] = LineEnd;
    r.barColour = kDefaultColours[0];
    r.textColour = kDefaultColours[1];
    r.styleColour = kDefaultColours[2];
    return r;
}

} // namespace

extern const DocumentImage documentImage;
__attribute__((used)) const DocumentImage documentImage = emptyRecord();
