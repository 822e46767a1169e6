/*
 * Carries out the build, info and source commands; each gives 0 when it succeeds and 1 once a
 * fault has been reported. buildCommand reads and checks a source, fills a copy of the template
 * with its record, adds the source itself where the record cannot give it back, and writes the
 * result. infoOfBytes tries its bytes as an edition first and falls back to reading them as a
 * source, while sourceOfBytes goes from an edition back to a source. Faults gather in a
 * Diagnostics list that report prints.
 */
#include "ravelin/commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "ravelin/carried_source.h"
#include "ravelin/diagnostic.h"
#include "ravelin/document_text.h"
#include "ravelin/edition_record.h"
#include "ravelin/edition_writer.h"
#include "ravelin/figures.h"
#include "ravelin/markdown_form.h"
#include "ravelin/page_screen.h"
#include "ravelin/page_text.h"
#include "ravelin/plain_form.h"
#include "ravelin/program_file.h"
#include "ravelin/record.h"
#include "ravelin/record_block.h"
#include "ravelin/source_form.h"
#include "ravelin/text_out.h"

// Shows at most 50 entries and then one line with the number left: a list of 53 ends with "3 more
// not shown", a list of 50 with no such line. The list itself is not cut, so hasErrors still sees
// the entries that were not printed.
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

// Compares device and inode, so two spellings of a path or a hard link count as one file. If
// either cannot be examined, for instance an output not yet there, the answer is false.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

// A form given outright wins over the name. Otherwise the extension decides, in either case of
// letters: "NOTES.MD" is Markdown, while ".md" has its dot first, counts as having no extension
// and is read as Readable, like other names.
SourceForm formOf(const std::string& file, SourceForm from) {
    if (from != SourceForm::ByName) return from;
    std::string name = file.substr(file.rfind('/') + 1);
    size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return extension == "md" || extension == "markdown" ? SourceForm::Markdown : SourceForm::Readable;
}

// How a carried source says the form it was read in.
static CarriedForm carriedForm(SourceForm form) {
    // ByName would fall to the default, so the caller passes what formOf has settled.
    switch (form) {
    case SourceForm::Cp437: return CarriedForm::Cp437;
    case SourceForm::Plain: return CarriedForm::Plain;
    case SourceForm::Markdown: return CarriedForm::Markdown;
    default: return CarriedForm::Readable;
    }
}

const char* formName(SourceForm form) {
    switch (form) {
    case SourceForm::Plain: return "plain";
    case SourceForm::Markdown: return "markdown";
    case SourceForm::Cp437: return "cp437";
    default: return "readable";
    }
}

DocumentText readSource(const std::string& bytes, const std::string& file, const SourceOptions& o,
                        Diagnostics& ds) {
    ReadOptions read;
    read.strict = o.strict;
    TextFormOptions text;
    text.strict = o.strict;
    text.title = o.title;
    // Set only when given, so that the form's own default stands otherwise.
    if (o.print) text.headerFlag = o.print;
    const SourceForm form = formOf(file, o.from);
    // An error, not a warning, but reading goes on, so the source's own faults are reported in the
    // same run.
    if ((form == SourceForm::Readable || form == SourceForm::Cp437) && (!o.title.empty() || o.print))
        ds.push_back(Diagnostic{file, 1, 1, false,
                                "--title and --print are for plain text and Markdown (--from plain, --from "
                                "markdown); this source is read in the " + std::string(formName(form)) +
                                    " form, whose header line gives them ({header F} and the title)"});
    DocumentText t = form == SourceForm::Cp437      ? readRawSource(bytes, file, ds)
                     : form == SourceForm::Plain    ? readPlainSource(bytes, file, ds, text)
                     : form == SourceForm::Markdown ? readMarkdownSource(bytes, file, ds, text)
                                                    : readReadableSource(bytes, file, ds, read);
    // Every fault in one run: the text's limits are checked on what was read
    // even when some characters were refused.
    checkText(t, file, ds);
    checkLinks(t, file, ds, o.strict);
    // Only a standard record has this limit on text and list together. Dropping the list costs the
    // anchors' names and not the document, hence a warning, and the build goes on without it.
    if (!t.contents.empty() && !needsLargeRecord(t.bytes) && t.bytes.size() + t.contents.size() > kTextSize) {
        ds.push_back(Diagnostic{file, 1, 1, true,
                                "the list of the anchors (" + decimal((long long)t.contents.size()) +
                                    " bytes) does not fit after the text: ravelin source gives the links back by "
                                    "number"});
        t.contents.clear();
    }
    // The reading and the two checks each add their faults in turn; sorting puts them in the order
    // of the source. A stable sort keeps faults at the same place in the order they were found.
    std::stable_sort(ds.begin(), ds.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return t;
}

namespace {

// Standard input read whole, up to the largest source.
bool readStandardInput(std::string& bytes, std::string& error) {
    char buffer[65536];
    bytes.clear();
    while (true) {
        ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A signal broke off the read before any byte came; it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0) return true;
        bytes.append(buffer, size_t(n));
        // Tested after each piece, so input without end stops at most one buffer past the limit; a
        // source of exactly kLargestSource is still taken.
        if (bytes.size() > kLargestSource) {
            error = "over " + sizeInWords(kLargestSource) + ", more than any document holds";
            return false;
        }
    }
}

} // namespace

// Reports its own failure, so a caller that gets false returns 1 without a further message. The
// path "-" stands for standard input.
bool readSourceFile(const std::string& path, std::string& bytes) {
    std::string error;
    if (path == "-") {
        if (readStandardInput(bytes, error)) return true;
        refuse(path, "cannot read the source from standard input: " + error);
        return false;
    }
    if (readWholeFile(path, kLargestSource, "the most a source of the largest record takes", bytes, error))
        return true;
    // The file is looked at again only to choose the message: a regular file over the limit is
    // told its size and what to do, and other failures give the reason from the read.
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
    // The dot must stand after the first character of the file's name: "notes.md" gives "notes",
    // but "docs.d/readme" and ".notes" stay whole. The native target adds no extension, so a
    // source without one gives its own name, which buildCommand refuses to overwrite.
    size_t dot = source.rfind('.');
    std::string name = dot != std::string::npos && dot > base ? source.substr(0, dot) : source;
    return name + (&target == &nativeTarget() ? "" : target.extension);
}

namespace {

// A page's name without its folder and extension: the title of a page
// whose document has no header line.
std::string pageName(const std::string& path) {
    // Without a slash, rfind gives npos and npos + 1 is 0, so the whole path is the name.
    // "out/guide.html" gives "guide"; ".html" stays as it is.
    std::string name = path.substr(path.rfind('/') + 1);
    size_t dot = name.rfind('.');
    return dot == 0 || dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

namespace {

// Why the program named after its source is not written over the file
// there, or "": that is a program or page of another target.
std::string programOfAnotherTarget(const BuildOptions& o) {
    std::string there, error;
    // A file that cannot be read, as when none is there yet, is no reason to refuse; nor is one
    // that targetOfImage does not recognise.
    if (!o.target || !readWholeFile(o.program, kLargestProgram, "", there, error)) return "";
    const Target* other = targetOfImage(there);
    if (!other || other == o.target) return "";
    return std::string("a program for ") + other->name + " is there, and this one is for " + o.target->name +
           ": it is left as it is; name this one with -o";
}

} // namespace

int buildCommand(const BuildOptions& o, std::string_view templateImage, std::string_view firstScreenProgram) {
    std::string bytes, error;
    if (!readSourceFile(o.source, bytes)) return 1;
    // The comparison of names covers what sameFile cannot examine, such as a source of "-" that is
    // no file.
    if (sameFile(o.source, o.program) || o.source == o.program)
        return refuse(o.source, "the program " + o.program + " would overwrite its source: name it with -o");
    if (o.programBesideSource)
        if (std::string why = programOfAnotherTarget(o); !why.empty()) return refuse(o.program, why);

    Diagnostics ds;
    DocumentText text = readSource(bytes, o.source, o.read, ds);
    // Reported before the test, so that warnings show even when the build succeeds.
    report(ds);
    if (hasErrors(ds)) return 1;

    // The steps below fill this copy of the template, and the output is written last, so a refusal
    // on the way leaves o.program as it was.
    std::string image(templateImage), why;
    // --colours wins over the source's own {colours} line.
    const uint8_t* colours = o.coloursGiven || !text.coloursGiven ? o.colours : text.colours;
    if (!makeEdition(image, o.form, text.bytes, colours, why, text.contents)) return refuse("ravelin", why);
    const bool page = o.form == RecordForm::Page;
    if (page) {
        fillPageText(image, text.bytes, pageName(o.program));
        // Drawing the first screen may fail without harm to the build: empty cells bring a
        // warning, and the page is still written.
        const std::string cells = firstScreenCells(firstScreenProgram, text.bytes, colours);
        if (cells.empty())
            writeErr("ravelin: warning: " + o.program +
                     " carries no first screen (its program could not draw one here): the page draws it itself\n");
        fillPageScreen(image, cells);
    }
    // A source that is not its record's readable form goes along, for
    // `ravelin source` to give back as the author wrote it.
    if (writeReadableSource(text.bytes, colours, text.contents) != bytes &&
        !carrySource(image, o.form, bytes, carriedForm(formOf(o.source, o.read.from))))
        return refuse(o.source, "cannot pack the source to carry it: out of memory");
    if (!(page ? writePage(image, o.program, error) : writeExecutable(image, o.program, error)))
        return refuse(o.program, std::string("cannot write the ") + (page ? "page: " : "program: ") + error);
    return 0;
}

int infoCommand(const std::string& path, const SourceOptions& options) {
    std::string bytes, error;
    // Standard input goes through readSourceFile and so has the limit of a source; a named file
    // may be a whole program and has the larger one.
    if (path == "-") {
        if (!readSourceFile(path, bytes)) return 1;
    } else if (!readWholeFile(path, kLargestProgram, "far more than any program or source", bytes, error)) {
        return refuse(path, "cannot read: " + error);
    }
    return infoOfBytes(bytes, path, options);
}

namespace {

// The faults of the text of a record read back, once the record itself is
// sound: those a source of it has, so that `info` and `source` agree.
void checkEditionText(const EditionRecord& edition, const std::string& path, bool strict, Diagnostics& ds) {
    // A record already found faulty is not checked further.
    if (hasErrors(ds)) return;
    DocumentText text{edition.text, placesInText(edition.text), false, {}, edition.contents};
    checkText(text, path, ds);
    checkLinks(text, path, ds, strict);
}

// The line `info` gives a document that takes the large record; a damaged
// one's shift may be past any number of lines.
std::string largeRecordLine(uint32_t lineCount, uint8_t indexShift) {
    // Shifting a 64-bit number by 64 or more is undefined in C++, so such a shift is written as a
    // power: 3 gives "8", 70 gives "2^70".
    const std::string every = indexShift < 64 ? unsignedDecimal(1ULL << indexShift) : "2^" + decimal(indexShift);
    return "record: large, " + decimal((long long)lineCount) + " lines, its index every " + every +
           (indexShift ? " lines\n" : " line\n");
}

} // namespace

int infoOfBytes(const std::string& bytes, const std::string& path, const SourceOptions& options) {
    Diagnostics ds;
    RecordFigures figures;
    std::string why;
    EditionRecord edition;
    CarriedSource source;
    CarriedLookup carried = CarriedLookup::None;
    std::string carriedWhy;
    switch (readEditionRecord(bytes, path, edition, ds, why)) {
    case EditionLookup::Damaged:
        return refuse(path, why);
    case EditionLookup::Found:
        // Unlike a source with errors, a record whose text has faults still gets its figures, with
        // "well-formed: no" and the faults after them.
        checkEditionText(edition, path, options.strict, ds);
        figures = figuresOf(edition.text, edition.colours);
        writeOut("file: " + path + "\nkind: " + edition.kind + "\n");
        if (edition.large) writeOut(largeRecordLine(edition.lineCount, edition.indexShift));
        // A damaged carried source is only noted here. The record can still be described, so the
        // refusal waits until the figures and faults are out.
        carried = findCarriedSource(bytes, edition.end, source, carriedWhy);
        if (carried == CarriedLookup::Found)
            writeOut("source: the author's own, " + decimal((long long)source.bytes.size()) + " bytes (" +
                     carriedFormName(source.form) + " form), carried in " + decimal((long long)source.packedSize) +
                     "\n");
        break;
    case EditionLookup::NotAnEdition: {
        DocumentText text = readSource(bytes, path, options, ds);
        // A source with errors stops here, before any figures are written.
        if (hasErrors(ds)) {
            report(ds);
            return 1;
        }
        figures = figuresOf(text.bytes, text.colours);
        writeOut("file: " + path + "\nkind: " + formName(formOf(path, options.from)) + " source\n");
        if (needsLargeRecord(text.bytes)) {
            // The large record is built only to learn its line count and index step, and is then
            // dropped.
            std::string record = largeRecordOf(text.bytes, text.colours);
            const LargeRecordFigures f = largeFigures(reinterpret_cast<const uint8_t*>(record.data()));
            writeOut(largeRecordLine(f.lineCount, f.indexShift));
        }
        break;
    }
    }
    writeOut(formatFigures(figures) + "well-formed: " + (hasErrors(ds) ? "no" : "yes") + "\n");
    report(ds);
    if (carried == CarriedLookup::Damaged) return refuse(path, carriedWhy);
    return hasErrors(ds) ? 1 : 0;
}

int sourceOfBytes(const std::string& bytes, const std::string& edition, std::string& source, bool recordForm) {
    std::string why;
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
    checkEditionText(record, edition, false, ds);
    if (hasErrors(ds)) {
        // Only the errors explain the refusal, so the warnings are left out.
        Diagnostics errors;
        for (const Diagnostic& d : ds)
            if (!d.warning) errors.push_back(d);
        report(errors);
        return refuse(edition, "the record is not well-formed, so no source of it builds it again: none is written");
    }
    CarriedSource carried;
    // With recordForm the carried source is not even looked for, so a damaged one cannot stop the
    // readable form from being given.
    const CarriedLookup lookup = recordForm ? CarriedLookup::None : findCarriedSource(bytes, record.end, carried, why);
    if (lookup == CarriedLookup::Damaged)
        return refuse(edition, why + "; --record gives the readable form of its record");
    // The carried bytes come first, being the author's file itself; without them the source is
    // written anew from the record's text, colours and contents.
    source = lookup == CarriedLookup::Found ? std::move(carried.bytes) : writeReadableSource(record.text, record.colours, record.contents);
    return 0;
}

int sourceCommand(const std::string& edition, const std::string& output, bool recordForm) {
    // Checked before anything is read. An empty output names no file, so it skips the test.
    if (!output.empty() && (sameFile(edition, output) || edition == output))
        return refuse(edition, "the source " + output + " would overwrite the document it comes from");
    std::string bytes, error, source;
    if (!readWholeFile(edition, kLargestProgram, "far more than any program or page", bytes, error))
        return refuse(edition, "cannot read: " + error);
    // sourceOfBytes has already reported its reason, and nothing has been written, so an existing
    // output file stays as it was.
    if (sourceOfBytes(bytes, edition, source, recordForm) != 0) return 1;
    if (output.empty()) {
        writeOut(source);
        return 0;
    }
    if (!writeTextFile(source, output, error)) return refuse(output, "cannot write the source: " + error);
    return 0;
}
