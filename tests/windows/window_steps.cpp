// A console window resized as a reader resizes it, for the end-to-end tests
// under wine, whose console takes no new size from its pseudo-terminal:
// runs the program its command line names in this console, and whenever
// the file that RAVELIN_TEST_WINDOW names holds a new "WIDTH HEIGHT", makes
// the console's window and its buffer that size; "WIDTH HEIGHT window"
// shrinks the window alone, in a buffer left as it was, as a console does
// that sends no event for it. Answers the program's exit code.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The window of the screen buffer now shown (the program's own, once it
// has one) made width x height, from the buffer's top left.
void resizeWindow(int width, int height, bool windowAlone) {
    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return;
    // Shrink the window before the buffer, grow the buffer before the window.
    SMALL_RECT window{0, 0, SHORT(width - 1), SHORT(height - 1)};
    SetConsoleWindowInfo(out, TRUE, &window);
    if (!windowAlone) {
        SetConsoleScreenBufferSize(out, COORD{SHORT(width), SHORT(height)});
        SetConsoleWindowInfo(out, TRUE, &window);
    }
    CloseHandle(out);
}

} // namespace

int main(int argc, char** argv) {
    const char* steps = std::getenv("RAVELIN_TEST_WINDOW");
    if (argc < 2 || !steps) {
        std::fprintf(stderr, "usage: RAVELIN_TEST_WINDOW=FILE window_steps PROGRAM\n");
        return 2;
    }
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(nullptr, argv[1], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &child)) return 2;
    char last[64] = "";
    while (WaitForSingleObject(child.hProcess, 50) == WAIT_TIMEOUT) {
        char now[64] = "";
        if (FILE* f = std::fopen(steps, "rb")) {
            size_t n = std::fread(now, 1, sizeof now - 1, f);
            now[n] = 0;
            std::fclose(f);
        }
        int width = 0, height = 0;
        if (std::strcmp(now, last) == 0 || std::sscanf(now, "%d %d", &width, &height) != 2) continue;
        std::strcpy(last, now);
        resizeWindow(width, height, std::strstr(now, "window") != nullptr);
    }
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    return int(code);
}
