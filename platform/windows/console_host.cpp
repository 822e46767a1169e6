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

// How often a waiting program looks at the window's size, for a console
// that changes its window without a buffer-size event.
constexpr DWORD kWindowCheckMs = 250;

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

ConsoleHost::ConsoleHost(const ConsoleState& state)
    : saved_(state),
      view_(state.info.srWindow.Right - state.info.srWindow.Left + 1,
            state.info.srWindow.Bottom - state.info.srWindow.Top + 1, state.mono, state.info.wAttributes) {
    saved = state;
    breakEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    SetConsoleCtrlHandler(onControl, TRUE);
    SetUnhandledExceptionFilter(onCrash);
    std::signal(SIGABRT, onAbort);
    // Keys as records: no line editing, no echo, Ctrl-C as a key; the
    // window's size changes as events.
    SetConsoleMode(saved_.input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
}

// The program's screen buffer is the size of the window, so that it has no
// scroll bars: the PC's rows from its top, 80 columns from its left. A
// console that sends no event when its window changes is caught at the
// next look (kWindowCheckMs while the program waits).
bool ConsoleHost::fitWindow() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen_, &info)) return false;
    int width = info.srWindow.Right - info.srWindow.Left + 1;
    int height = info.srWindow.Bottom - info.srWindow.Top + 1;
    bool changed = view_.fit(width, height);
    if (!changed && info.srWindow.Left == 0 && info.srWindow.Top == 0 && info.dwSize.X == width &&
        info.dwSize.Y == height)
        return false;
    // Shrink the window before the buffer, grow the buffer before the window.
    SMALL_RECT window{0, 0, SHORT(width - 1), SHORT(height - 1)};
    SetConsoleWindowInfo(screen_, TRUE, &window);
    SetConsoleScreenBufferSize(screen_, COORD{SHORT(width), SHORT(height)});
    SetConsoleWindowInfo(screen_, TRUE, &window);
    view_.repaint();
    return true;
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
        SetConsoleScreenBufferSize(screen_, COORD{SHORT(view_.width()), SHORT(view_.height())});
        SetConsoleActiveScreenBuffer(screen_);
        screenStarted_ = true;
        view_.repaint();
    }
    fitWindow();
    PcScreen shown = pcScreen();
    pcTakeScrolls(); // a console buffer is rewritten where it changed, not scrolled
    ConsoleRows rows = view_.frame(shown);
    if (rows.last >= rows.first) {
        static_assert(sizeof(ConsoleCell) == sizeof(CHAR_INFO), "a console cell is a CHAR_INFO");
        SHORT width = SHORT(view_.width());
        SMALL_RECT area{0, SHORT(rows.first), SHORT(width - 1), SHORT(rows.last)};
        WriteConsoleOutputW(screen_, reinterpret_cast<const CHAR_INFO*>(view_.cells()),
                            COORD{width, SHORT(view_.height())}, COORD{0, SHORT(rows.first)}, &area);
    }
    if (pcTakeBell()) writeText(screen_, L"\a", 1);
    shown.cursorShown = view_.cursorShown(shown);
    showCursor(screen_, shown);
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
    if (!pcBreakPending()) pcPressBreak();
}

bool ConsoleHost::pump(DWORD timeoutMs) {
    HANDLE handles[2] = {saved_.input, breakEvent};
    DWORD woke = WaitForMultipleObjects(2, handles, FALSE, timeoutMs);
    if (woke == WAIT_TIMEOUT) return false;
    if (woke == WAIT_OBJECT_0 + 1) {
        pressBreak();
    } else if (woke == WAIT_OBJECT_0) {
        takeInput();
    } else if (woke == WAIT_FAILED) {
        // The console has gone: nothing can be shown or read any more.
        restoreConsole();
        ExitProcess(1);
    }
    return true;
}

// A new height ends the wait too (once), so that the key loop can lay the
// page out for it before the next key.
void ConsoleHost::waitForInput() {
    present();
    while (!pcInputWaiting() && !view_.takeResized())
        if (!pump(kWindowCheckMs) && fitWindow()) present();
}

void ConsoleHost::sleep(uint32_t ms) {
    present();
    ULONGLONG end = GetTickCount64() + ms;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) pump(DWORD(end - now));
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
