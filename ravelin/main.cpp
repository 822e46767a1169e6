// ravelin: makes a self-displaying document from a text file.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ravelin/colour_bytes.h"
#include "ravelin/commands.h"
#include "ravelin/diagnostic.h"
#include "ravelin/preview.h"
#include "ravelin/targets.h"
#include "ravelin/template_digests.h"
#include "ravelin/template_image.h"
#include "ravelin/text_out.h"
#include "ravelin/watch.h"

namespace {

// Kept apart from 1, the status for a refused source or template, so that a script can tell a bad
// command line from a bad document. The help text states these numbers too.
constexpr int kUsageError = 2;

// Printed after the message of every usage error, and ahead of kHelp for --help, so an option
// added to a parser below has to be added here as well.
const char* const kUsage =
    "usage: ravelin build [--target T] [READING] [--colours BAR,TEXT,STYLE] SOURCE [-o PROGRAM]\n"
    "       ravelin info [READING] PROGRAM|SOURCE|PAGE\n"
    "       ravelin source [--record] PROGRAM|PAGE|EXE [-o SOURCE]\n"
    "       ravelin view [READING] [--watch] SOURCE [COLOUR]\n"
    "       READING: [--from readable|plain|markdown|cp437] [--cp437] [--strict]\n"
    "                [--title TITLE] [--print file|printer|none]; SOURCE - is standard input\n"
    "       ravelin --help | --version\n";

// Defaults, target names and exit statuses are written out here as plain text, tied to no
// constant, so a change to any of them in the code must be carried over by hand.
const char* const kHelp =
    "Makes a self-displaying document: a program that shows one text full-screen\n"
    "on a terminal.\n"
    "\n"
    "  build    write PROGRAM, the viewer carrying the text of SOURCE (without\n"
    "           -o: beside SOURCE, under its name, with .exe, .html or -arm64\n"
    "           for those)\n"
    "  info     print the figures of the record of PROGRAM, or of the record\n"
    "           SOURCE would make, and check that it is well-formed\n"
    "  source   write the source a program, page or .exe was built from (to\n"
    "           standard output without -o); with --record, or when the source\n"
    "           was its record's readable form, that form, which built again\n"
    "           gives the same record\n"
    "  view     show SOURCE on this terminal at once, as its program would,\n"
    "           with COLOUR its colour argument; no file is written; with\n"
    "           --watch, shown again at the same line each time SOURCE is saved\n"
    "\n"
    "  --target T       the system PROGRAM is for: linux-x86_64, linux-arm64,\n"
    "                   windows or web, one HTML page for any browser (default:\n"
    "                   this machine's); the templates of other systems are in\n"
    "                   ../lib/ravelin beside ravelin, or in $RAVELIN_TEMPLATE_DIR\n"
    "                   (an absolute path); one that others can write, or that\n"
    "                   is not for T, is refused\n"
    "  --from F         the form of SOURCE: readable (UTF-8 with the markup\n"
    "                   below), plain (UTF-8 text as it is), markdown, or cp437\n"
    "                   (the text's bytes as the record holds them; CR, LF and\n"
    "                   CR LF end lines); without it .md and .markdown files are\n"
    "                   Markdown, the rest readable\n"
    "  --cp437          the same as --from cp437\n"
    "  --strict         refuse characters with no CP437 form (dashes, curly\n"
    "                   quotes, accents, ...) rather than write their nearest\n"
    "                   forms, and links that lead to no line rather than keep\n"
    "                   them; in plain text and Markdown refuse long lines,\n"
    "                   code cut at the edge and HTML left out as well\n"
    "  --title TITLE    plain text and Markdown: the title (else Markdown's first\n"
    "                   level-1 heading, else the file's name)\n"
    "  --print P        plain text and Markdown: file (the default: printer or\n"
    "                   file, and text out), printer (printer only) or none\n"
    "  --colours B,T,S  the attribute bytes of the bar, the text and styled\n"
    "                   text, decimal or 0x hex (default 0x9B,0x1A,0x1E)\n"
    "  -o PROGRAM       the program (or, for source, the source) to write\n"
    "  --help, --version\n"
    "\n"
    "Readable form: UTF-8, one line per line, the header line first. Markup:\n"
    "  {b} {/b} bold   {u} {/u} underline   {i} {/i} italic   {{ writes {\n"
    "  {anchor NAME} marks its line; {link NAME} links to it; {link}N links to\n"
    "  line N, counted from the first line after the header line;\n"
    "  {link NAME}words{/link} a link carried by the words, on one line\n"
    "  {header F} starts the header line: F is # (no printing), f (printer or\n"
    "  file) or p (printer only), the rest of the line the title\n"
    "  {colours B,T,S} alone on the first line: the document's colours\n"
    "\n"
    "Exit status: 0 done, 1 refused (each fault named FILE:LINE:COLUMN),\n"
    "2 bad command line.\n";

// Returns the exit status as well as printing, so a parser can leave with `return usageError(...)`
// and main passes the number on.
int usageError(const std::string& message) {
    writeErr("ravelin: " + message + "\n" + kUsage);
    return kUsageError;
}

// The value of option `name` at args[i], as "--name VALUE" or "--name=VALUE";
// false when args[i] is not that option.
bool optionValue(const std::vector<std::string>& args, size_t& i, const std::string& name, std::string& value,
                 bool& missing) {
    const std::string& a = args[i];
    missing = false;
    if (a == name) {
        // The option is recognised even though its value is absent: the result is true, `value` is
        // untouched and `i` stays put, so the caller must look at `missing` before it uses the
        // value.
        if (i + 1 == args.size()) missing = true;
        else value = args[++i];
        return true;
    }
    // rfind from position 0 is a prefix test. "--title=" matches with an empty value and `missing`
    // false, so a caller that needs a value tests for empty too; "--titles" matches neither form.
    if (a.rfind(name + "=", 0) == 0) {
        value = a.substr(name.size() + 1);
        return true;
    }
    return false;
}

// The options every command that reads a source takes, at args[i]: 1 when
// it is one (i past its value), 0 when none, -1 a usage error in `error`.
int sourceOption(const std::vector<std::string>& args, size_t& i, SourceOptions& o, std::string& error) {
    const std::string& a = args[i];
    std::string value;
    bool missing = false;
    if (a == "--cp437") {
        o.from = SourceForm::Cp437;
    } else if (a == "--strict") {
        o.strict = true;
    } else if (optionValue(args, i, "--from", value, missing)) {
        const SourceForm forms[] = {SourceForm::Readable, SourceForm::Plain, SourceForm::Markdown, SourceForm::Cp437};
        // ByName serves as the mark for "no form matched", and it also undoes an earlier --from,
        // so the last one given wins. A missing value is empty and ends in the same error.
        o.from = SourceForm::ByName;
        for (SourceForm f : forms)
            if (value == formName(f)) o.from = f;
        if (missing || o.from == SourceForm::ByName) {
            error = "--from takes readable, plain, markdown or cp437" + (missing ? "" : ": " + value);
            return -1;
        }
    } else if (optionValue(args, i, "--title", value, missing)) {
        if (missing || value.empty()) {
            error = "--title needs the TITLE";
            return -1;
        }
        o.title = value;
    } else if (optionValue(args, i, "--print", value, missing)) {
        // The values are the header flags themselves. An unknown word, or the empty value of an
        // option at the end of the line, gives 0 and is refused.
        o.print = value == "file" ? 'f' : value == "printer" ? 'p' : value == "none" ? '#' : 0;
        if (!o.print) {
            error = "--print takes file, printer or none" + (missing ? "" : ": " + value);
            return -1;
        }
    } else {
        return 0;
    }
    return 1;
}

// Parses the whole command line before anything is derived or loaded, so options may stand before
// or after SOURCE. Mistakes in the words return 2 here, a template that cannot be loaded returns
// 1, and otherwise buildCommand decides the status.
int build(const std::vector<std::string>& args) {
    BuildOptions o;
    const Target* target = &nativeTarget();
    bool haveProgram = false;
    std::vector<std::string> sources;
    bool options = true;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& a = args[i];
        std::string error;
        // The shared source options are tried first, and sourceOption has already moved `i` past a
        // value it took. After "--" it is not called, and the tests below need `options` as well,
        // so every later word is a SOURCE, even one that starts with a dash.
        const int read = options ? sourceOption(args, i, o.read, error) : 0;
        if (read < 0) return usageError(error);
        if (read > 0) continue;
        if (options && a == "--") {
            options = false;
        } else if (options && (a == "--target" || a.rfind("--target=", 0) == 0)) {
            std::string name;
            if (a == "--target") {
                // Moving `i` leaves `a` on the option word, since it refers to that element. The
                // test against the end comes before args[i] is read.
                if (++i == args.size()) return usageError("--target needs a system: " + targetNames());
                name = args[i];
            } else {
                // 9 is the length of "--target=", as 10 is that of "--colours=" below.
                name = a.substr(9);
            }
            target = findTarget(name);
            if (!target) return usageError("unknown target " + name + "; targets: " + targetNames());
        } else if (options && (a == "--colours" || a.rfind("--colours=", 0) == 0)) {
            std::string value;
            if (a == "--colours") {
                if (++i == args.size()) return usageError("--colours needs BAR,TEXT,STYLE");
                value = args[i];
            } else {
                value = a.substr(10);
            }
            if (!parseColours(value, o.colours))
                return usageError("--colours takes three attribute bytes 0..255, as BAR,TEXT,STYLE: " +
                                  value);
            o.coloursGiven = true;
        } else if (options && (a == "-o" || (a.rfind("-o", 0) == 0 && a.size() > 2))) {
            if (haveProgram) return usageError("one -o PROGRAM only");
            if (a == "-o") {
                if (++i == args.size()) return usageError("-o needs the PROGRAM to write");
                o.program = args[i];
            } else {
                o.program = a.substr(2);
            }
            haveProgram = true;
        } else if (options && a.size() > 1 && a[0] == '-') {
            return usageError("unknown option " + a);
        } else {
            sources.push_back(a);
        }
    }
    if (sources.size() != 1) return usageError("build takes one SOURCE");
    // Catches an empty word after -o, which the loop accepts because a word was there.
    if (haveProgram && o.program.empty()) return usageError("-o needs the PROGRAM to write");
    // Standard input has no file name beside which a program could be named.
    if (sources[0] == "-" && !haveProgram) return usageError("a SOURCE from standard input (-) needs -o PROGRAM");
    o.source = sources[0];
    // Done only after the loop, because the name depends on the target, and "build a.txt --target
    // windows" gives the target last.
    if (!haveProgram) o.program = programBeside(o.source, *target);
    o.programBesideSource = !haveProgram;
    o.target = target;
    std::string image, path, error;
    const char* digest = nullptr;
    // The table ends with an entry whose target is null. A target with no entry leaves `digest`
    // null, and loadTemplate is handed that null. The comparison through string_view is of
    // characters, not of pointers.
    for (const TemplateDigest* d = kTemplateDigests; d->target; d++)
        if (std::string_view(d->target) == target->name) digest = d->sha256;
    if (!loadTemplate(*target, templateImage(), digest, image, path, error)) {
        std::string message = "no template for " + std::string(target->name) + ": " + error;
        writeErr((path.empty() ? "ravelin: " + message : formatDiagnostic({path, 1, 1, false, message})) + "\n");
        return 1;
    }
    o.form = target->form;
    return buildCommand(o, image, firstScreenImage());
}


// The words of `info` and `view`: the source options, `--`, the one flag of
// the command (`flag`, set in `given`) and the rest. 0, or the usage error's code.
int sourceWords(const std::vector<std::string>& args, SourceOptions& o, std::vector<std::string>& words,
                const char* flag, bool* given) {
    // Cleared by the first "--"; from then on each word goes to `words` unread, so a file named
    // like an option can still be given.
    bool options = true;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& a = args[i];
        std::string error;
        const int read = options ? sourceOption(args, i, o, error) : 0;
        if (read < 0) return usageError(error);
        if (read > 0) continue;
        // `flag` is tested for null before the comparison because info has no flag of its own and
        // passes nullptr for both pointers; comparing a string with a null pointer is undefined.
        if (options && a == "--") options = false;
        else if (options && flag && a == flag) *given = true;
        else if (options && a.size() > 1 && a[0] == '-') return usageError("unknown option " + a);
        else words.push_back(a);
    }
    return 0;
}

int info(const std::vector<std::string>& args) {
    SourceOptions o;
    std::vector<std::string> files;
    // A nonzero result means the message has already been printed, so it is returned as the exit
    // status without another word.
    if (int bad = sourceWords(args, o, files, nullptr, nullptr)) return bad;
    if (files.size() != 1) return usageError("info takes one PROGRAM or SOURCE");
    return infoCommand(files[0], o);
}

// Has its own loop because it does not take the options for reading a source: "--cp437" or
// "--from" is an unknown option here.
int source(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    std::string output;
    bool haveOutput = false, options = true, recordForm = false;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& a = args[i];
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--record") {
            recordForm = true;
        } else if (options && (a == "-o" || (a.rfind("-o", 0) == 0 && a.size() > 2))) {
            if (haveOutput) return usageError("one -o SOURCE only");
            // The order of the && matters: `i` moves only for a bare "-o", so for the joined form
            // it still points at the option, and the next line cuts the name out of `a`.
            if (a == "-o" && ++i == args.size()) return usageError("-o needs the SOURCE to write");
            output = a == "-o" ? args[i] : a.substr(2);
            // An empty name is refused at once because an empty `output` is what sourceCommand
            // gets when no -o was given, which means standard output.
            if (output.empty()) return usageError("-o needs the SOURCE to write");
            haveOutput = true;
        } else if (options && a.size() > 1 && a[0] == '-') {
            return usageError("unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 1) return usageError("source takes one PROGRAM, PAGE or EXE");
    return sourceCommand(files[0], output, recordForm);
}

int view(const std::vector<std::string>& args) {
    SourceOptions o;
    std::vector<std::string> words;
    bool watch = false;
    if (int bad = sourceWords(args, o, words, "--watch", &watch)) return bad;
    // The second word is passed on as it is; no check of the colour happens here.
    if (words.empty() || words.size() > 2) return usageError("view takes one SOURCE and at most one COLOUR");
    // Empty stands for no COLOUR, so an empty second word has the same effect as leaving it out.
    const std::string colour = words.size() == 2 ? words[1] : "";
    return watch ? watchCommand(words[0], o, colour, templateImage())
                 : viewCommand(words[0], o, colour, templateImage());
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usageError("no command");
    const std::string command = args[0];
    // The command word is removed so that the parsers see only their own words and can start at
    // index 0.
    args.erase(args.begin());
    // Help and version are recognised only as the first word; "ravelin build --help" ends as an
    // unknown option with status 2. Help goes to standard output, unlike the usage text of an
    // error.
    if (command == "--help" || command == "-h") {
        writeOut(std::string(kUsage) + "\n" + kHelp);
        return 0;
    }
    if (command == "--version") {
        // RAVELIN_VERSION must be a macro that expands to a string literal, since it is joined to
        // its neighbours at compile time.
        writeOut("ravelin " RAVELIN_VERSION "\n");
        return 0;
    }
    if (command == "build") return build(args);
    if (command == "info") return info(args);
    if (command == "source") return source(args);
    if (command == "view") return view(args);
    return usageError("unknown command " + command);
}
