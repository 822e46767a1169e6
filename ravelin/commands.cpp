#include "ravelin/commands.h"

#include <sys/stat.h>

#include "ravelin/diagnostic.h"
#include "ravelin/document_text.h"
#include "ravelin/edition_record.h"
#include "ravelin/figures.h"
#include "ravelin/program_file.h"
#include "ravelin/record.h"
#include "ravelin/record_block.h"
#include "ravelin/source_form.h"
#include "ravelin/text_out.h"

namespace {

void report(const Diagnostics& ds) {
    constexpr size_t kShown = 50;
    size_t shown = 0;
    for (const Diagnostic& d : ds) {
        if (shown++ == kShown) {
            writeErr("ravelin: " + decimal((long long)(ds.size() - kShown)) + " more not shown\n");
            break;
        }
        writeErr(formatDiagnostic(d) + "\n");
    }
}

int refuse(const std::string& file, const std::string& message) {
    report({Diagnostic{file, 1, 1, false, message}});
    return 1;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

DocumentText readSource(const std::string& bytes, const std::string& file, bool raw, Diagnostics& ds) {
    DocumentText t = raw ? readRawSource(bytes, file, ds) : readReadableSource(bytes, file, ds);
    if (!hasErrors(ds)) checkText(t, file, ds);
    return t;
}

} // namespace

int buildCommand(const BuildOptions& o, std::string_view templateImage) {
    if (sameFile(o.source, o.program) || o.source == o.program)
        return refuse(o.source, "the program " + o.program + " would overwrite its source");

    std::string bytes, error;
    if (!readWholeFile(o.source, kLargestSource, "the most a source of the largest record takes", bytes,
                       error))
        return refuse(o.source, "cannot read the source: " + error);

    Diagnostics ds;
    DocumentText text = readSource(bytes, o.source, o.rawSource, ds);
    report(ds);
    if (hasErrors(ds)) return 1;

    std::string image(templateImage);
    std::string why;
    // A text the standard record cannot hold gets the large record: in a
    // page's record block, or appended to a program with a stub in its slot.
    const bool large = needsLargeRecord(text.bytes);
    std::string largeBytes = large ? largeRecordOf(text.bytes, o.colours) : std::string();
    DocumentImage record = large ? DocumentImage{} : fillRecord(text.bytes, o.colours);
    if (o.form == RecordForm::Page) {
        std::optional<std::pair<size_t, size_t>> block = findRecordBlock(image, why);
        if (!block) return refuse("ravelin", "the template page " + why);
        image.replace(block->first, block->second - block->first,
                      large ? encodeLargeRecordBlock(largeBytes) : encodeRecordBlock(record));
        if (!writePage(image, o.program, error)) return refuse(o.program, "cannot write the page: " + error);
        return 0;
    }
    std::optional<size_t> offset = findRecord(image, why);
    if (!offset) return refuse("ravelin", "the template viewer " + why);

    if (large) record = largeStub(image.size(), largeBytes.size(), o.colours);
    if (!writeProgram(image, *offset, record, o.program, error, largeBytes))
        return refuse(o.program, "cannot write the program: " + error);
    return 0;
}

int infoCommand(const std::string& path, bool rawSource) {
    std::string bytes, error;
    if (!readWholeFile(path, kLargestProgram, "far more than any program or source", bytes, error))
        return refuse(path, "cannot read: " + error);
    return infoOfBytes(bytes, path, rawSource);
}

int infoOfBytes(const std::string& bytes, const std::string& path, bool rawSource) {
    Diagnostics ds;
    RecordFigures figures;
    std::string why;
    EditionRecord edition;
    switch (readEditionRecord(bytes, path, edition, ds, why)) {
    case EditionLookup::Damaged:
        return refuse(path, why);
    case EditionLookup::Found:
        if (!hasErrors(ds)) checkText(DocumentText{edition.text, placesInText(edition.text)}, path, ds);
        figures = figuresOf(edition.text, edition.colours);
        writeOut("file: " + path + "\nkind: " + edition.kind + "\n");
        break;
    case EditionLookup::NotAnEdition: {
        DocumentText text = readSource(bytes, path, rawSource, ds);
        if (hasErrors(ds)) {
            report(ds);
            return 1;
        }
        figures = figuresOf(text.bytes, kDefaultColours);
        writeOut("file: " + path + "\nkind: " + (rawSource ? "cp437" : "readable") + " source\n");
        break;
    }
    }
    writeOut(formatFigures(figures) + "well-formed: " + (hasErrors(ds) ? "no" : "yes") + "\n");
    report(ds);
    return hasErrors(ds) ? 1 : 0;
}
