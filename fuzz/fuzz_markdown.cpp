// The Markdown path on any bytes: md4c's reading and the layout. A text
// that is accepted makes a record whose every line fits the screen and
// whose links lead to lines of it; the first byte picks --strict.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/control_codes.h"
#include "document/document_image.h"
#include "ravelin/commands.h"
#include "ravelin/figures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    SourceOptions o;
    o.from = SourceForm::Markdown;
    o.strict = data[0] & 1;
    std::string source(reinterpret_cast<const char*>(data + 1), size - 1);

    Diagnostics ds;
    DocumentText t = readSource(source, "fuzz.md", o, ds);
    for (const Diagnostic& d : ds) formatDiagnostic(d);
    if (t.places.size() != t.bytes.size()) std::abort();
    if (hasErrors(ds)) return 0;

    // Accepted: a header line, then lines of at most 80 columns, ending in
    // a line end and one blank.
    if (t.bytes.size() < 2 || !isHeaderFlag(uint8_t(t.bytes[0]))) std::abort();
    if (t.bytes[t.bytes.size() - 2] != '\r' || t.bytes.back() != ' ') std::abort();
    if (figuresOf(t.bytes, kDefaultColours).widestLine > 80) std::abort();
    return 0;
}
