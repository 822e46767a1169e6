#include "platform/windows/console_host.h"

#include <csignal>
#include <string>

#include "platform/common/early_text.h"
#include "platform/windows/console_keys.h"

namespace {

// What restoreConsole needs, reachable from the control handler's thread
// and from a crash.
ConsoleState saved;
HANDLE screen = INVALID_HANDLE_VALUE;
HANDLE breakEvent = nullptr;  // set by the control handler on Ctrl-Break
volatile LONG restored = 0;

BOOL WINAPI onControl(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        SetEvent(breakEvent);
        return TRUE;
    default: // the console closes, the user logs off, the system shuts down
        restoreConsole();
        return FALSE;
    }
}

LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
    restoreConsole();
    return EXCEPTION_CONTINUE_SEARCH;
}

void onAbort(int) { restoreConsole(); }

// The console cursor: hidden, or a block or an underline as the PC has it.
void showCursor(HANDLE buffer, const PcScreen& shown) {
    CONSOLE_CURSOR_INFO c{shown.cursorBlock ? 100u : 25u, shown.cursorShown ? TRUE : FALSE};
    SetConsoleCursorInfo(buffer, &c);
    SetConsoleCursorPosition(buffer, COORD{SHORT(shown.cursorColumn), SHORT(shown.cursorRow)});
}

void writeText(HANDLE buffer, const wchar_t* text, DWORD length) {
    DWORD written = 0;
    WriteConsoleW(buffer, text, length, &written, nullptr);
}

} // namespace

void restoreConsole() {
    if (InterlockedExchange(&restored, 1)) return;
    SetConsoleActiveScreenBuffer(saved.output);
    SetConsoleMode(saved.input, saved.inputMode);
    SetConsoleMode(saved.output, saved.outputMode);
    SetConsoleTextAttribute(saved.output, saved.info.wAttributes);
    SetConsoleCursorInfo(saved.output, &saved.cursor);
    if (screen != INVALID_HANDLE_VALUE) CloseHandle(screen);
    screen = INVALID_HANDLE_VALUE;
}

ConsoleHost::ConsoleHost(const ConsoleState& state) : saved_(state) {
    saved = state;
    breakEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    SetConsoleCtrlHandler(onControl, TRUE);
    SetUnhandledExceptionFilter(onCrash);
    std::signal(SIGABRT, onAbort);
    // Keys as records: no line editing, no echo, Ctrl-C as a key; the
    // window's size changes as events.
    SetConsoleMode(saved_.input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    width_ = saved_.info.srWindow.Right - saved_.info.srWindow.Left + 1;
    height_ = saved_.info.srWindow.Bottom - saved_.info.srWindow.Top + 1;
}

// The program's screen buffer is the size of the window, so that it has no
// scroll bars: the PC's rows from its top, 80 columns from its left.
void ConsoleHost::fitWindow() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen_, &info)) return;
    int width = info.srWindow.Right - info.srWindow.Left + 1;
    int height = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (width == width_ && height == height_ && info.srWindow.Left == 0 && info.srWindow.Top == 0 &&
        info.dwSize.X == width_ && info.dwSize.Y == height_)
        return;
    width_ = width;
    height_ = height;
    // Shrink the window before the buffer, grow the buffer before the window.
    SMALL_RECT window{0, 0, SHORT(width_ - 1), SHORT(height_ - 1)};
    SetConsoleWindowInfo(screen_, TRUE, &window);
    SetConsoleScreenBufferSize(screen_, COORD{SHORT(width_), SHORT(height_)});
    SetConsoleWindowInfo(screen_, TRUE, &window);
    repaintAll_ = true;
}

void ConsoleHost::present() {
    if (!screenStarted_) {
        screen_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
        screen = screen_;
        // The underline of a monochrome display: a console shows it in every
        // code page only with this mode (Windows 10 on; older ones refuse it).
        DWORD mode = 0;
        constexpr DWORD kGridWorldwide = 0x0010; // ENABLE_LVB_GRID_WORLDWIDE
        if (saved_.mono && GetConsoleMode(screen_, &mode)) SetConsoleMode(screen_, mode | kGridWorldwide);
        SetConsoleScreenBufferSize(screen_, COORD{SHORT(width_), SHORT(height_)});
        SetConsoleActiveScreenBuffer(screen_);
        screenStarted_ = true;
        repaintAll_ = true;
        width_ = height_ = 0; // fitted below
    }
    fitWindow();
    PcScreen screen = pcScreen();
    pcTakeScrolls(); // a console buffer is rewritten where it changed, not scrolled
    int rows = height_ < screen.rows ? height_ : screen.rows;
    size_t cells = size_t(width_) * size_t(rows);
    frame_.resize(cells);
    consoleCells(screen.cells, rows, width_, screen.blink, saved_.mono, saved_.info.wAttributes, frame_.data());
    if (repaintAll_ || shown_.size() != cells) {
        // Rows below the PC's screen keep the console's own colours.
        DWORD n = 0;
        FillConsoleOutputCharacterW(screen_, L' ', DWORD(width_ * height_), COORD{0, 0}, &n);
        FillConsoleOutputAttribute(screen_, saved_.info.wAttributes, DWORD(width_ * height_), COORD{0, 0}, &n);
        shown_.assign(cells, ConsoleCell{0, 0xFFFF});
        repaintAll_ = false;
    }
    // Only the rows that changed: from the first to the last of them.
    int first = rows, last = -1;
    for (int row = 0; row < rows; row++) {
        const ConsoleCell* a = &frame_[size_t(row * width_)];
        const ConsoleCell* b = &shown_[size_t(row * width_)];
        for (int c = 0; c < width_; c++) {
            if (a[c].glyph != b[c].glyph || a[c].attr != b[c].attr) {
                if (first == rows) first = row;
                last = row;
                break;
            }
        }
    }
    if (last >= first) {
        static_assert(sizeof(ConsoleCell) == sizeof(CHAR_INFO), "a console cell is a CHAR_INFO");
        SMALL_RECT area{0, SHORT(first), SHORT(width_ - 1), SHORT(last)};
        WriteConsoleOutputW(screen_, reinterpret_cast<const CHAR_INFO*>(frame_.data()),
                            COORD{SHORT(width_), SHORT(rows)}, COORD{0, SHORT(first)}, &area);
        shown_ = frame_;
    }
    if (pcTakeBell()) writeText(screen_, L"\a", 1);
    showCursor(screen_, screen);
}

void ConsoleHost::takeInput() {
    INPUT_RECORD records[64];
    DWORD count = 0;
    for (;;) {
        DWORD waiting = 0;
        if (!GetNumberOfConsoleInputEvents(saved_.input, &waiting) || waiting == 0) return;
        if (!ReadConsoleInputW(saved_.input, records, 64, &count)) return;
        for (DWORD i = 0; i < count; i++) {
            const INPUT_RECORD& r = records[i];
            if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                if (screenStarted_) present();
                continue;
            }
            if (r.EventType != KEY_EVENT || !r.Event.KeyEvent.bKeyDown) continue;
            const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
            ConsoleKey key = consoleKey(k.wVirtualKeyCode, k.uChar.UnicodeChar, k.wVirtualScanCode, k.dwControlKeyState);
            for (WORD n = 0; n < (k.wRepeatCount ? k.wRepeatCount : 1); n++) {
                if (key.kind == ConsoleKey::Key) pcPushKey(key.word);
                else if (key.kind == ConsoleKey::Break) pressBreak();
            }
        }
    }
}

// Ctrl-C as a key and Ctrl-Break through the control handler may both
// come for one press: the PC sees one.
void ConsoleHost::pressBreak() {
    breakPressed_ = true;
    if (!pc.breakFlag) pcPressBreak();
}

void ConsoleHost::pump(DWORD timeoutMs) {
    HANDLE handles[2] = {saved_.input, breakEvent};
    DWORD woke = WaitForMultipleObjects(2, handles, FALSE, timeoutMs);
    if (woke == WAIT_OBJECT_0 + 1) {
        pressBreak();
    } else if (woke == WAIT_OBJECT_0) {
        takeInput();
    } else if (woke == WAIT_FAILED) {
        // The console has gone: nothing can be shown or read any more.
        restoreConsole();
        ExitProcess(1);
    }
}

void ConsoleHost::waitForInput() {
    present();
    while (pc.keyCount == 0 && !pc.breakFlag) pump(INFINITE);
}

void ConsoleHost::sleep(uint32_t ms) {
    present();
    ULONGLONG end = GetTickCount64() + ms;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) pump(DWORD(end - now));
    pc.clockMs += ms;
}

// What has been typed, without waiting, at most once a millisecond so that
// the print loop's checks for Esc stay cheap.
void ConsoleHost::pollInput() {
    ULONGLONG now = GetTickCount64();
    if (now == lastPollMs_) return;
    lastPollMs_ = now;
    pump(0);
}

void ConsoleHost::deviceWait() {
    present();
    pollInput();
}

void ConsoleHost::exit(int code) {
    if (!screenStarted_) {
        // Ended before anything was drawn (the colour argument's message):
        // the console text it wrote goes out at the console's cursor.
        restoreConsole();
        std::wstring text = earlyText<std::wstring>([](uint8_t ch) { return wchar_t(consoleGlyph(ch)); }, L"\r\n");
        writeText(saved_.output, text.data(), DWORD(text.size()));
        ExitProcess(UINT(code));
    }
    present();
    restoreConsole();
    if (breakPressed_ && code == 255) writeText(saved_.output, L"^C\r\n", 4);
    ExitProcess(UINT(code));
}
