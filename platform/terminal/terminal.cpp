// The program on a terminal: the refusals, what the terminal can show
// (colour, UTF-8), the stand-in PC set up to match, and the run.
#include "platform/terminal/terminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>
#include <unistd.h>

#include "platform/common/command_tail.h"
#include "platform/common/decimal.h"
#include "platform/common/display_size.h"
#include "platform/common/early_text.h"
#include "platform/common/glyphs.h"
#include "platform/common/text_out_host.h"
#include "platform/common/write_all.h"
#include "platform/machine.h"
#include "platform/terminal/session.h"
#include "platform/terminal/terminal_host.h"
#include "platform/terminal/terminal_traits.h"

namespace {

// A refusal on standard error, "NAME: " and the parts, written with write:
// the program carries no printf.
void refuse(const char* name, std::initializer_list<const char*> parts) {
    char line[512];
    size_t n = 0;
    // Stops one byte short of the buffer's end, so the newline added last fits even when the text
    // is cut: n is at most 511 there.
    auto add = [&](const char* s) {
        while (*s && n < sizeof line - 1) line[n++] = *s++;
    };
    add(name);
    add(": ");
    for (const char* p : parts) add(p);
    line[n++] = '\n';
    ssize_t ignored = write(STDERR_FILENO, line, n);
    (void)ignored;
}

bool writeOut(const char* bytes, size_t n, void*) { return writeAll(STDOUT_FILENO, bytes, n); }

// _exit runs no atexit handlers and flushes no stdio buffers; what writeOut sent is already with
// the system.
[[noreturn]] void endProcess(int code) { _exit(code); }

} // namespace

int runOnTerminal(int argc, char** argv, void (*program)(), const DocumentText& text) {
    const char* name = argc > 0 ? argv[0] : "viewer";
    const char* tail = commandTail(argc, argv);
    // Tested before the session is opened, so a redirected run needs no controlling terminal.
    if (!isatty(STDOUT_FILENO)) {
        runTextOut(text, tail, program, writeOut, endProcess);
        refuse(name, {"standard output is not a terminal, and this document does not allow its text to be "
                      "written out"});
        return 1;
    }
    int rows = 0, columns = 0;
    if (const char* why = session::open()) {
        refuse(name, {why});
        return 1;
    }
    if (!session::size(rows, columns)) {
        refuse(name, {"the terminal's size cannot be read"});
        return 1;
    }
    if (rows < kLeastRows || columns < kLeastColumns) {
        // A buffer for each number: both strings must still stand when refuse reads the list.
        char c[12], r[12];
        refuse(name,
               {"the terminal is ", decimal(columns, c), " x ", decimal(rows, r), "; it must be at least 80 x 24"});
        return 1;
    }

    TerminalTraits traits = terminalTraits(TerminalEnvironment::fromProcess());
    TerminalSettings settings;
    settings.render.depth = traits.depth;
    settings.render.utf8 = traits.utf8;
    settings.render.backgroundErase = traits.backgroundErase;
    settings.render.scrollErase = traits.scrollErase;
    settings.linuxConsole = traits.linuxConsole;
    // Needed in both places: the renderer picks its scroll sequences by it, the host skips its
    // questions and chooses how the cursor's shape is given back.
    settings.render.linuxConsole = traits.linuxConsole;
    settings.render.repeat = traits.repeat;
    settings.render.hyperlinks = traits.hyperlinks;
    settings.noAlternateScreen = !traits.alternateScreen;
    settings.wheelControls = traits.wheelControls;
    settings.rows = rows;
    settings.columns = columns;
    // Without a title stack the window's own title could not be put back, so none is filled in,
    // and setupModes sends a title only when there is one.
    if (traits.titleStack) windowTitle(text, traits.utf8, settings.title, sizeof settings.title);

    PcConfig config;
    bool mono = traits.depth == ColourDepth::Mono;
    config.adapter = mono ? PcAdapter::VgaMono : PcAdapter::VgaColour;
    config.videoMode = mono ? 7 : 3;
    // Limited before the cast: 300 rows cast alone would wrap to 44.
    config.rows = uint8_t(rows > kVideoRows ? kVideoRows : rows);
    config.commandTail = tail;

    static TerminalHost* host = new TerminalHost(settings);
    // Handlers go in before raw mode: in the other order a fatal signal could end the process with
    // the terminal still raw. Until raw mode is on, their restore does nothing.
    session::installSignalHandlers();
    session::enterRawMode();
    pcReset(config, host);
    program(); // ends through the host's exit
    // Reached only if program returns; that counts as an exit with code 0.
    pcExit(0);
}
