// ravelin: makes a self-displaying document from a text file.
#include <cstdlib>
#include <string>
#include <vector>

#include "ravelin/commands.h"
#include "ravelin/diagnostic.h"
#include "ravelin/targets.h"
#include "ravelin/template_image.h"
#include "ravelin/text_out.h"

namespace {

constexpr int kUsageError = 2;

const char* const kUsage =
    "usage: ravelin build [--target T] [--cp437] [--colours BAR,TEXT,STYLE] SOURCE -o PROGRAM\n"
    "       ravelin info [--cp437] PROGRAM|SOURCE\n"
    "       ravelin --help | --version\n";

const char* const kHelp =
    "Makes a self-displaying document: a program that shows one text full-screen\n"
    "on a terminal.\n"
    "\n"
    "  build    write PROGRAM, the viewer carrying the text of SOURCE\n"
    "  info     print the figures of the record of PROGRAM, or of the record\n"
    "           SOURCE would make, and check that it is well-formed\n"
    "\n"
    "  --target T       the system PROGRAM is for: linux-x86_64, linux-arm64,\n"
    "                   windows or web, one HTML page for any browser (default:\n"
    "                   this machine's); the templates of other systems are in\n"
    "                   ../lib/ravelin beside ravelin, or in $RAVELIN_TEMPLATE_DIR\n"
    "  --cp437          SOURCE holds the text's bytes as the record holds them\n"
    "                   (CR, LF and CR LF end lines); without it SOURCE is the\n"
    "                   readable UTF-8 form\n"
    "  --colours B,T,S  the attribute bytes of the bar, the text and styled\n"
    "                   text, decimal or 0x hex (default 0x9B,0x1A,0x1E)\n"
    "  -o PROGRAM       the program to write\n"
    "  --help, --version\n"
    "\n"
    "Readable form: UTF-8, one line per line, the header line first. Markup:\n"
    "  {b} {/b} bold   {u} {/u} underline   {i} {/i} italic   {link} link marker\n"
    "  {{ writes {\n"
    "\n"
    "Exit status: 0 done, 1 refused (each fault named FILE:LINE:COLUMN),\n"
    "2 bad command line.\n";

int usageError(const std::string& message) {
    writeErr("ravelin: " + message + "\n" + kUsage);
    return kUsageError;
}

bool parseByte(const std::string& s, uint8_t& out) {
    if (s.empty()) return false;
    bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    const std::string digits = hex ? s.substr(2) : s;
    unsigned long value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        value = value * (hex ? 16 : 10) + unsigned(d);
        if (value > 255) return false;
    }
    out = uint8_t(value);
    return true;
}

bool parseColours(const std::string& s, uint8_t colours[3]) {
    std::vector<std::string> parts{""};
    for (char c : s) {
        if (c == ',') parts.emplace_back();
        else parts.back() += c;
    }
    if (parts.size() != 3) return false;
    for (int k = 0; k < 3; k++)
        if (!parseByte(parts[size_t(k)], colours[k])) return false;
    return true;
}

int build(const std::vector<std::string>& args) {
    BuildOptions o;
    const Target* target = &nativeTarget();
    bool haveProgram = false;
    std::vector<std::string> sources;
    bool options = true;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& a = args[i];
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--cp437") {
            o.rawSource = true;
        } else if (options && (a == "--target" || a.rfind("--target=", 0) == 0)) {
            std::string name;
            if (a == "--target") {
                if (++i == args.size()) return usageError("--target needs a system: " + targetNames());
                name = args[i];
            } else {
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
    if (!haveProgram || o.program.empty()) return usageError("build needs -o PROGRAM");
    o.source = sources[0];
    std::string image, path, error;
    if (!loadTemplate(*target, templateImage(), image, path, error)) {
        writeErr(formatDiagnostic({path, 1, 1, false, "no template for " + std::string(target->name) + ": " + error}) +
                 "\n");
        return 1;
    }
    o.form = target->form;
    return buildCommand(o, image);
}

int info(const std::vector<std::string>& args) {
    bool raw = false;
    std::vector<std::string> files;
    bool options = true;
    for (const std::string& a : args) {
        if (options && a == "--") options = false;
        else if (options && a == "--cp437") raw = true;
        else if (options && a.size() > 1 && a[0] == '-') return usageError("unknown option " + a);
        else files.push_back(a);
    }
    if (files.size() != 1) return usageError("info takes one PROGRAM or SOURCE");
    return infoCommand(files[0], raw);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usageError("no command");
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "--help" || command == "-h") {
        writeOut(std::string(kUsage) + "\n" + kHelp);
        return 0;
    }
    if (command == "--version") {
        writeOut("ravelin " RAVELIN_VERSION "\n");
        return 0;
    }
    if (command == "build") return build(args);
    if (command == "info") return info(args);
    return usageError("unknown command " + command);
}
