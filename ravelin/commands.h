// The commands of ravelin. Each returns the exit code: 0 done, 1 refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/document_image.h"
#include "ravelin/targets.h"

#include "ravelin/diagnostic.h"
#include "ravelin/document_text.h"

// The forms of a source: chosen by --from (--cp437 is --from cp437), else
// by the file's name (.md and .markdown are Markdown, the rest readable).
enum class SourceForm { ByName, Readable, Plain, Markdown, Cp437 };

// How a source is read.
struct SourceOptions {
    SourceForm from = SourceForm::ByName;
    bool strict = false;  // --strict: what has no CP437 form, or does not fit, refused
    std::string title;    // --title, of plain text and Markdown
    uint8_t print = 0;    // --print, of plain text and Markdown: its header flag, 0 when not given
};

// The form `file` is read in; the name `form` has in --from and in info.
SourceForm formOf(const std::string& file, SourceForm from);
const char* formName(SourceForm form);

struct BuildOptions {
    SourceOptions read;
    bool coloursGiven = false; // --colours, over the source's {colours}
    uint8_t colours[3] = {kDefaultColours[0], kDefaultColours[1], kDefaultColours[2]};
    std::string source;
    std::string program;
    RecordForm form = RecordForm::Binary; // how the template holds its record
    const Target* target = nullptr;       // the system it is for, when known
    bool programBesideSource = false;     // no -o: `program` is named after the source
};

// Writes the program (or page) from the template's bytes. A page also
// carries its first screen, drawn by `firstScreenProgram` (ravelin's
// first-screen program) when it is given and runs here.
int buildCommand(const BuildOptions& options, std::string_view templateImage, std::string_view firstScreenProgram = {});
int infoCommand(const std::string& path, const SourceOptions& options);
// `info` on a file's bytes, read already; `path` names it in the output.
int infoOfBytes(const std::string& bytes, const std::string& path, const SourceOptions& options);
// The source an edition carries (the author's own when it carries it, else
// its record's readable form; with `recordForm` that form always), to
// `output` or, when it is empty, to standard output. A record whose source
// would build another record (one `info` calls not well-formed) gets none.
int sourceCommand(const std::string& edition, const std::string& output, bool recordForm = false);
// The same on an edition's bytes, read already: `source` is set on 0.
int sourceOfBytes(const std::string& bytes, const std::string& edition, std::string& source,
                  bool recordForm = false);

// Shared by the commands: a source file read whole ("-": standard input;
// the one place the author's bytes are read), or false once refused;
// its text read and checked, every fault in `ds`; a refusal at 1:1 of
// `file`, giving 1.
bool readSourceFile(const std::string& path, std::string& bytes);
DocumentText readSource(const std::string& bytes, const std::string& file, const SourceOptions& options,
                        Diagnostics& ds);
int refuse(const std::string& file, const std::string& message);
// Reports the faults on standard error.
void report(const Diagnostics& ds);
// The program of `source` for `target` when no -o names it: beside the
// source, under its name less its extension, with the target's (none for
// the machine's own).
std::string programBeside(const std::string& source, const Target& target);
