// The host that joins the stand-in PC to a Windows console: it shows the
// PC's screen in a console screen buffer of its own where the program
// waits, turns console key records into keys in the PC's keyboard queue,
// and ends the program with the console given back.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/machine.h"
#include "platform/windows/console_screen.h"

// What the console was before the program: given back on every way out.
struct ConsoleState {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE output = INVALID_HANDLE_VALUE; // the console's own screen buffer
    DWORD inputMode = 0;
    DWORD outputMode = 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    CONSOLE_CURSOR_INFO cursor{};
    bool mono = false; // drawn as a monochrome display shows it
};

class ConsoleHost : public PcHost {
public:
    // Takes over the console: the state in `saved` is what is given back.
    explicit ConsoleHost(const ConsoleState& saved);

    void waitForInput() override;
    void sleep(uint32_t ms) override;
    void pollInput() override;
    void deviceWait() override;
    [[noreturn]] void exit(int code) override;

private:
    void present();
    // Waits up to timeoutMs (INFINITE: no limit) for input and takes it.
    void pump(DWORD timeoutMs);
    void takeInput();
    void pressBreak();
    void fitWindow();

    ConsoleState saved_;
    HANDLE screen_ = INVALID_HANDLE_VALUE; // the program's own screen buffer
    bool screenStarted_ = false;           // the program's screen is shown
    int width_ = 80, height_ = 25;         // the console window, in cells
    bool repaintAll_ = true;
    bool breakPressed_ = false;
    ULONGLONG lastPollMs_ = 0;
    std::vector<ConsoleCell> shown_;       // the cells last written
    std::vector<ConsoleCell> frame_;
};

// Gives the console back as `saved` holds it: the screen buffer that was
// active, its cursor, the input and output modes. Safe to call more than
// once, and from the console's control handler.
void restoreConsole();
