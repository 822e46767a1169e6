// The commands of ravelin. Each returns the exit code: 0 done, 1 refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/document_image.h"
#include "ravelin/targets.h"

#include "ravelin/diagnostic.h"
#include "ravelin/document_text.h"

// How a source is read.
struct SourceOptions {
    bool raw = false;    // --cp437
    bool strict = false; // --strict: typographic characters refused
};

struct BuildOptions {
    SourceOptions read;
    bool coloursGiven = false; // --colours, over the source's {colours}
    uint8_t colours[3] = {kDefaultColours[0], kDefaultColours[1], kDefaultColours[2]};
    std::string source;
    std::string program;
    RecordForm form = RecordForm::Binary; // how the template holds its record
};

// The edition of `text` for a target whose template is `image`, `form` its
// kind: on return `image` holds the record of the text in place (a
// program's in its image, a page's in its record block). The one place a
// text becomes an edition's record, for build and view alike. False, with
// `why` set, when the template holds no record to replace.
bool makeEdition(std::string& image, RecordForm form, const std::string& text, const uint8_t colours[3],
                 std::string& why);

// Writes the program (or page) from the template's bytes. A page also
// carries its first screen, drawn by `firstScreenProgram` (ravelin's
// first-screen program) when it is given and runs here.
int buildCommand(const BuildOptions& options, std::string_view templateImage, std::string_view firstScreenProgram = {});
int infoCommand(const std::string& path, const SourceOptions& options);
// `info` on a file's bytes, read already; `path` names it in the output.
int infoOfBytes(const std::string& bytes, const std::string& path, const SourceOptions& options);
// The readable source of the record an edition carries, to `output` or,
// when it is empty, to standard output.
int sourceCommand(const std::string& edition, const std::string& output);

// Shared by the commands: a source file read whole, or false once refused;
// its text read and checked, every fault in `ds`; a refusal at 1:1 of
// `file`, giving 1.
bool readSourceFile(const std::string& path, std::string& bytes);
DocumentText readSource(const std::string& bytes, const std::string& file, const SourceOptions& options,
                        Diagnostics& ds);
int refuse(const std::string& file, const std::string& message);
// Reports the faults on standard error.
void report(const Diagnostics& ds);
// The program of `source` for `target` when no -o names it: beside the
// source, under its name less its extension, with the target's.
std::string programBeside(const std::string& source, const Target& target);
