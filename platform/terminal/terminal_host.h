// The host that joins the stand-in PC to the terminal: it shows the PC's
// screen where the program waits, turns the terminal's bytes into keys in
// the PC's keyboard queue, and ends the program with the terminal given back.
#pragma once

#include <cstdint>
#include <string>

#include "platform/common/display_size.h"
#include "platform/machine.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/renderer.h"

struct TerminalSettings {
    RenderOptions render;
    bool linuxConsole = false; // TERM=linux: its own cursor shapes, no mode queries
    // The terminal may draw on its one screen (GNU screen, an entry with no
    // smcup): the way out erases it in the terminal's colours, prompt below.
    bool noAlternateScreen = false;
    bool wheelControls = false; // the wheel comes as Ctrl-E and Ctrl-Y (st)
    int rows = 25, columns = 80;
    // The window's title while the program runs, pushed over the old one
    // and popped back at the end; empty: the title is left alone.
    char title[256] = {};
};

// How long a lone Esc waits for the rest of a sequence. Terminals send a
// key's sequence in one write; 25 ms also covers a slow link, and keeps
// Esc-to-exit far under 100 ms. Where the terminal has the kitty keyboard
// protocol, Esc comes as a sequence of its own and needs no wait.
constexpr int kEscWaitMs = 25;
// How long a sequence or a UTF-8 character that has begun waits for its
// later bytes: no key is held back by it, so a slow link's split is waited for.
constexpr int kSequenceWaitMs = 100;

// How long a bracketed paste may go quiet before it counts as ended: the
// terminal sends a paste as fast as it can, so a pause this long means its
// closing sequence is not coming, and the keys must work again.
constexpr int kPasteQuietMs = 300;

class TerminalHost : public PcHost {
public:
    explicit TerminalHost(const TerminalSettings& settings);

    void waitForInput() override;
    void sleep(uint32_t ms) override;
    void pollInput() override;
    void deviceWait() override;
    [[noreturn]] void exit(int code) override;

private:
    void present();
    // Waits up to timeoutMs (-1: no limit) for input or a signal and
    // handles what came; what the decoder holds is settled once it has
    // waited its time. True when something came.
    bool pump(int timeoutMs);
    bool takeEvents(bool expired); // true when it took any
    void awaitAnswers();
    void handleSignals();
    void suspend();
    void resume();
    void takeTerminalSize();
    void addNotice(std::string& out);
    std::string setupModes() const;
    void askQuestions();
    int partialWaitMs() const;
    std::string restoreModes() const;
    void restoreChanged();

    TerminalSettings settings_;
    KeyDecoder decoder_;
    Renderer renderer_;
    bool screenStarted_ = false; // the program's screen is on the terminal
    bool breakPressed_ = false;
    bool metaSendsEscapeWasOff_ = false;
    bool alternateScrollWasOff_ = false; // the wheel was turned into Up and Down keys
    bool ownStop_ = false;       // the next SIGCONT ends our own suspend
    bool shapeSent_ = false;     // the restore gives the cursor's shape back
    bool syncAsked_ = false;     // the synchronized-output question has gone out
    bool keyboardPushed_ = false; // disambiguated keys asked for: the restore pops them
    bool leaving_ = false;       // the last frame: no more questions
    DisplaySize size_;
    bool resized_ = false;       // the machine was told of a new size: the wait ends
    bool noticeShown_ = false;
    unsigned framesShown_ = 0;   // frames sent since the screen was set up
    int64_t lastPollMs_ = -1;    // when pollInput last looked at the terminal
    int64_t partialSinceMs_ = 0; // when the decoder began to wait for more
    int64_t lastInputMs_ = 0;    // when the terminal last sent bytes
};
