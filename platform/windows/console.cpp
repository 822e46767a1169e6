// The program in a Windows console: the refusals, the stand-in PC set up
// to match the console's window, and the run.
#include "platform/windows/console.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/common/command_tail.h"
#include "platform/common/display_size.h"
#include "platform/common/early_text.h"
#include "platform/common/glyphs.h"
#include "platform/common/text_out_host.h"
#include "platform/machine.h"
#include "platform/windows/console_host.h"

namespace {

bool writeOut(const char* bytes, size_t n, void*) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (n > 0) {
        DWORD wrote = 0, chunk = DWORD(n < (1u << 20) ? n : 1u << 20);
        if (!WriteFile(out, bytes, chunk, &wrote, nullptr) || wrote == 0) return false;
        bytes += wrote;
        n -= wrote;
    }
    return true;
}

[[noreturn]] void endProcess(int code) { ExitProcess(UINT(code)); }

} // namespace

int runOnConsole(int argc, char** argv, void (*program)(), const DocumentText& text) {
    const char* name = argc > 0 ? argv[0] : "viewer";
    const char* tail = commandTail(argc, argv);
    ConsoleState state;
    state.input = GetStdHandle(STD_INPUT_HANDLE);
    state.output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!GetConsoleMode(state.output, &state.outputMode)) {
        // A file or a pipe: the document's text, where its header allows it.
        runTextOut(text, tail, program, writeOut, endProcess);
        std::fprintf(stderr,
                     "%s: standard output is not a console, and this document does not allow its text to be "
                     "written out\n",
                     name);
        return 1;
    }
    if (!GetConsoleScreenBufferInfo(state.output, &state.info)) {
        std::fprintf(stderr, "%s: standard output is not a console\n", name);
        return 1;
    }
    if (!GetConsoleMode(state.input, &state.inputMode)) {
        // Standard input redirected: the keys come from the console itself.
        state.input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (state.input == INVALID_HANDLE_VALUE || !GetConsoleMode(state.input, &state.inputMode)) {
            std::fprintf(stderr, "%s: no console to read keys from\n", name);
            return 1;
        }
    }
    GetConsoleCursorInfo(state.output, &state.cursor);
    int columns = state.info.srWindow.Right - state.info.srWindow.Left + 1;
    int rows = state.info.srWindow.Bottom - state.info.srWindow.Top + 1;
    if (rows < kLeastRows || columns < kLeastColumns) {
        std::fprintf(stderr, "%s: the console is %d x %d; it must be at least 80 x 24\n", name, columns, rows);
        return 1;
    }

    // NO_COLOR set and not empty: a VGA with a monochrome display, as on a terminal.
    const char* noColor = std::getenv("NO_COLOR");
    bool mono = noColor && *noColor;
    state.mono = mono;
    PcConfig config;
    config.adapter = mono ? PcAdapter::VgaMono : PcAdapter::VgaColour;
    config.videoMode = mono ? 7 : 3;
    config.rows = uint8_t(rows > kVideoRows ? kVideoRows : rows);
    config.commandTail = tail;

    static ConsoleHost* host = new ConsoleHost(state);
    pcReset(config, host);
    program(); // ends through the host's exit
    pcExit(0);
}
