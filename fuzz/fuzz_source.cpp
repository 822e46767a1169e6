// ravelin's source readers on any bytes, in both forms. A source that is
// accepted makes a record whose text reads back the same, and whose
// readable form reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/document_image.h"
#include "ravelin/document_text.h"
#include "ravelin/figures.h"
#include "ravelin/record.h"
#include "ravelin/source_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    bool raw = data[0] & 1;
    std::string source(reinterpret_cast<const char*>(data + 1), size - 1);

    Diagnostics ds;
    DocumentText t = raw ? readRawSource(source, "fuzz", ds) : readReadableSource(source, "fuzz", ds);
    for (const Diagnostic& d : ds) formatDiagnostic(d);
    if (hasErrors(ds)) return 0;
    if (t.places.size() != t.bytes.size()) std::abort();
    checkText(t, "fuzz", ds);
    if (hasErrors(ds)) return 0;

    // Accepted: the text ends in a line end and one blank, and fits a record.
    if (t.bytes.size() < 2 || t.bytes.size() > kTextSize) std::abort();
    if (t.bytes[t.bytes.size() - 2] != '\r' || t.bytes.back() != ' ') std::abort();
    RecordFigures f = figuresOf(t.bytes, kDefaultColours);
    formatFigures(f);
    if (f.textLength != t.bytes.size() || f.widestLine > 80) std::abort();
    if (recordText(fillRecord(t.bytes, kDefaultColours)) != t.bytes) std::abort();

    Diagnostics again;
    DocumentText back = readReadableSource(writeReadableSource(t.bytes), "fuzz", again);
    if (hasErrors(again) || back.bytes != t.bytes) std::abort();
    return 0;
}
