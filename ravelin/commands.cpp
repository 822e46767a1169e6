#include "ravelin/commands.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "ravelin/diagnostic.h"
#include "ravelin/document_text.h"
#include "ravelin/edition_record.h"
#include "ravelin/figures.h"
#include "ravelin/page_screen.h"
#include "ravelin/page_text.h"
#include "ravelin/program_file.h"
#include "ravelin/record.h"
#include "ravelin/record_block.h"
#include "ravelin/source_form.h"
#include "ravelin/text_out.h"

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

namespace {

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

DocumentText readSource(const std::string& bytes, const std::string& file, const SourceOptions& o,
                        Diagnostics& ds) {
    ReadOptions read;
    read.strict = o.strict;
    DocumentText t = o.raw ? readRawSource(bytes, file, ds) : readReadableSource(bytes, file, ds, read);
    // Every fault in one run: the text's limits are checked on what was read
    // even when some characters were refused.
    checkText(t, file, ds);
    checkLinks(t, file, ds);
    std::stable_sort(ds.begin(), ds.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return t;
}

bool readSourceFile(const std::string& path, std::string& bytes) {
    std::string error;
    if (readWholeFile(path, kLargestSource, "the most a source of the largest record takes", bytes, error))
        return true;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) > kLargestSource) {
        refuse(path, "the source is " + sizeInWords(size_t(st.st_size)) + ", and a document holds at most " +
                         sizeInWords(kMostTextBytes) + " of text (no source over " + sizeInWords(kLargestSource) +
                         " makes one): shorten it, or split it into several documents");
    } else {
        refuse(path, "cannot read the source: " + error);
    }
    return false;
}

std::string programBeside(const std::string& source, const Target& target) {
    size_t slash = source.rfind('/');
    size_t base = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = source.rfind('.');
    std::string name = dot != std::string::npos && dot > base ? source.substr(0, dot) : source;
    return name + target.extension;
}

namespace {

// A page's name without its folder and extension: the title of a page
// whose document has no header line.
std::string pageName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    size_t dot = name.rfind('.');
    return dot == 0 || dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

bool makeEdition(std::string& image, RecordForm form, const std::string& text, const uint8_t colours[3],
                 std::string& why) {
    // A text the standard record cannot hold gets the large record: in a
    // page's record block, or appended to a program with a stub in its slot.
    const bool large = needsLargeRecord(text);
    const std::string largeBytes = large ? largeRecordOf(text, colours) : std::string();
    if (form == RecordForm::Page) {
        std::optional<std::pair<size_t, size_t>> block = findRecordBlock(image, why);
        if (!block) {
            why = "the template page " + why;
            return false;
        }
        image.replace(block->first, block->second - block->first,
                      large ? encodeLargeRecordBlock(largeBytes) : encodeDeflatedRecordBlock(fillRecord(text, colours)));
        return true;
    }
    std::optional<size_t> offset = findRecord(image, why);
    if (!offset) {
        why = "the template viewer " + why;
        return false;
    }
    const DocumentImage record = large ? largeStub(image.size(), largeBytes.size(), colours) : fillRecord(text, colours);
    std::memcpy(image.data() + *offset, &record, sizeof record);
    image += largeBytes;
    return true;
}

int buildCommand(const BuildOptions& o, std::string_view templateImage, std::string_view nativeTemplate) {
    if (sameFile(o.source, o.program) || o.source == o.program)
        return refuse(o.source, "the program " + o.program + " would overwrite its source: name it with -o");

    std::string bytes, error;
    if (!readSourceFile(o.source, bytes)) return 1;

    Diagnostics ds;
    DocumentText text = readSource(bytes, o.source, o.read, ds);
    report(ds);
    if (hasErrors(ds)) return 1;

    std::string image(templateImage), why;
    // --colours wins over the source's own {colours} line.
    const uint8_t* colours = o.coloursGiven || !text.coloursGiven ? o.colours : text.colours;
    if (!makeEdition(image, o.form, text.bytes, colours, why)) return refuse("ravelin", why);
    const bool page = o.form == RecordForm::Page;
    if (page) {
        fillPageText(image, text.bytes, pageName(o.program));
        fillPageScreen(image, firstScreenRows(nativeTemplate, text.bytes, colours));
    }
    if (!(page ? writePage(image, o.program, error) : writeExecutable(image, o.program, error)))
        return refuse(o.program, std::string("cannot write the ") + (page ? "page: " : "program: ") + error);
    return 0;
}

int infoCommand(const std::string& path, const SourceOptions& options) {
    std::string bytes, error;
    if (!readWholeFile(path, kLargestProgram, "far more than any program or source", bytes, error))
        return refuse(path, "cannot read: " + error);
    return infoOfBytes(bytes, path, options);
}

namespace {

// The line `info` gives a document that takes the large record.
std::string largeRecordLine(uint32_t lineCount, uint8_t indexShift) {
    return "record: large, " + decimal((long long)lineCount) + " lines, its index every " +
           decimal(1LL << indexShift) + (indexShift ? " lines\n" : " line\n");
}

} // namespace

int infoOfBytes(const std::string& bytes, const std::string& path, const SourceOptions& options) {
    const bool rawSource = options.raw;
    Diagnostics ds;
    RecordFigures figures;
    std::string why;
    EditionRecord edition;
    switch (readEditionRecord(bytes, path, edition, ds, why)) {
    case EditionLookup::Damaged:
        return refuse(path, why);
    case EditionLookup::Found:
        if (!hasErrors(ds)) {
            DocumentText text{edition.text, placesInText(edition.text)};
            checkText(text, path, ds);
            checkLinks(text, path, ds);
        }
        figures = figuresOf(edition.text, edition.colours);
        writeOut("file: " + path + "\nkind: " + edition.kind + "\n");
        if (edition.large) writeOut(largeRecordLine(edition.lineCount, edition.indexShift));
        break;
    case EditionLookup::NotAnEdition: {
        DocumentText text = readSource(bytes, path, options, ds);
        if (hasErrors(ds)) {
            report(ds);
            return 1;
        }
        figures = figuresOf(text.bytes, text.colours);
        writeOut("file: " + path + "\nkind: " + (rawSource ? "cp437" : "readable") + " source\n");
        if (needsLargeRecord(text.bytes)) {
            std::string record = largeRecordOf(text.bytes, text.colours);
            const LargeRecordFigures f = largeFigures(reinterpret_cast<const uint8_t*>(record.data()));
            writeOut(largeRecordLine(f.lineCount, f.indexShift));
        }
        break;
    }
    }
    writeOut(formatFigures(figures) + "well-formed: " + (hasErrors(ds) ? "no" : "yes") + "\n");
    report(ds);
    return hasErrors(ds) ? 1 : 0;
}

int sourceCommand(const std::string& edition, const std::string& output) {
    if (!output.empty() && (sameFile(edition, output) || edition == output))
        return refuse(edition, "the source " + output + " would overwrite the document it comes from");
    std::string bytes, error, why;
    if (!readWholeFile(edition, kLargestProgram, "far more than any program or page", bytes, error))
        return refuse(edition, "cannot read: " + error);
    Diagnostics ds;
    EditionRecord record;
    switch (readEditionRecord(bytes, edition, record, ds, why)) {
    case EditionLookup::NotAnEdition:
        return refuse(edition, "this is no program, page or .exe that ravelin wrote: it holds no document record");
    case EditionLookup::Damaged:
        return refuse(edition, why);
    case EditionLookup::Found:
        break;
    }
    report(ds);
    if (hasErrors(ds)) return 1;
    std::string source = writeReadableSource(record.text, record.colours);
    if (output.empty()) {
        writeOut(source);
        return 0;
    }
    if (!writeTextFile(source, output, error)) return refuse(output, "cannot write the source: " + error);
    return 0;
}
