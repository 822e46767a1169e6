#include "platform/terminal/terminal_host.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/common/display_size.h"
#include "platform/common/early_text.h"
#include "platform/common/glyphs.h"
#include "platform/terminal/session.h"

namespace {

int64_t nowMs() {
    timespec ts{};
    // The system call itself: clock_gettime would bring in the C library's
    // lookup of the vDSO, far more code than this clock needs.
    syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

TerminalHost::TerminalHost(const TerminalSettings& settings)
    : settings_(settings), decoder_(settings.render.utf8, settings.wheelControls), renderer_(settings.render),
      size_(settings.rows) {
    renderer_.resize(settings.rows, settings.columns);
}

// The modes the program's screen needs: the alternate screen, bracketed
// paste, no autowrap (so the bottom-right cell can be written), no cursor;
// and the document's title over the window's own, kept on its stack.
std::string TerminalHost::setupModes() const {
    std::string s = "\x1b[?1049;2004h\x1b[?7;25l";
    if (settings_.title[0]) {
        s += "\x1b[22;0t\x1b]2;";
        s += settings_.title;
        s += '\a';
    }
    return s;
}

// What the first frame does not need goes out right after it, in a write
// of its own, and each answer is acted on as it comes: Meta sent as an Esc
// prefix (after asking how it was, to give it back; until then an Alt-digit
// comes as an 8-bit character, which the decoder reads too), the question
// whether frames can be held until whole (synchronized output), whose
// answer serves the frames after, how the wheel's mode in the alternate
// screen (alternate scroll) is, set only where the answer says the terminal
// has it, off, and which keyboard enhancements are in force (the kitty
// keyboard protocol: where it is answered, keys come disambiguated). The
// device attributes question goes last: every terminal answers it, and in
// order, so its answer says that no other is still to come.
void TerminalHost::askQuestions() {
    if (settings_.linuxConsole) return;
    std::string out = "\x1b[?1036$p\x1b[?1036h\x1b[?1007$p";
    if (!syncAsked_) out += "\x1b[?2026$p";
    // st takes CSI ? u for CSI u, putting back the cursor and pen that
    // DECSC saved: saved just before, they stay where the frame left them.
    out += "\x1b" "7\x1b[?u\x1b" "8\x1b[c";
    syncAsked_ = true;
    session::questionsAsked();
    session::writeAll(out.data(), out.size());
}

// The modes are set and reset several to a sequence, and the cursor's shape
// given back only once one was sent: the way out costs what less's does.
std::string TerminalHost::restoreModes() const {
    std::string s = "\x1b[m\x1b[r\x1b[?7;25h";
    // On a terminal's one screen the page goes in the terminal's own colours,
    // and the prompt comes on the last row, as after less.
    if (settings_.noAlternateScreen) s += "\x1b[2J\x1b[999H";
    if (shapeSent_) s += settings_.linuxConsole ? "\x1b[?0c" : "\x1b[0 q";
    if (settings_.title[0]) s += "\x1b[23;0t"; // the window's own title back
    // The keyboard's modes are a stack for each screen: popped on this one.
    if (keyboardPushed_) s += "\x1b[<u";
    s += "\x1b[?";
    if (metaSendsEscapeWasOff_) s += "1036;";
    if (alternateScrollWasOff_) s += "1007;";
    s += "2004;1049l";
    return s;
}

// The restore gives back what the modes are now.
void TerminalHost::restoreChanged() { session::screenEntered(restoreModes().c_str()); }

void TerminalHost::present() {
    std::string modes;
    if (!screenStarted_) {
        modes = setupModes();
        framesShown_ = 0;
        keyboardPushed_ = false;
        restoreChanged();
        screenStarted_ = true;
    }
    PcScrolls scrolls = pcTakeScrolls();
    if (size_.tooSmall) {
        addNotice(modes);
        if (pcTakeBell()) modes += '\a';
        if (!modes.empty()) session::writeAll(modes.data(), modes.size());
        return;
    }
    PcScreen screen = pcScreen();
    Frame f;
    f.cells = screen.cells;
    f.rows = screen.rows;
    f.blink = screen.blink;
    f.cursorVisible = screen.cursorShown;
    f.cursorRow = screen.cursorRow;
    f.cursorColumn = screen.cursorColumn;
    f.cursorBlock = screen.cursorBlock;
    f.hints = scrolls.hints;
    f.hintCount = scrolls.count;
    const std::string& frame = renderer_.render(f);
    if (renderer_.cursorShapeSent() && !shapeSent_) {
        shapeSent_ = true;
        restoreChanged();
    }
    // The frame is written from the renderer's own buffer, not copied.
    if (!modes.empty()) session::writeAll(modes.data(), modes.size());
    if (!frame.empty()) session::writeAll(frame.data(), frame.size());
    if (!frame.empty() && framesShown_++ == 0 && !leaving_) askQuestions();
    // The bells rung since the last frame, after it, so that the message they
    // go with is on screen when they sound; a burst sounds once.
    if (pcTakeBell()) session::writeAll("\a", 1);
}

// A resize ends the wait too (once), so that the key loop can lay the page
// out for the new size before the next key.
void TerminalHost::waitForInput() {
    present();
    while (!pcInputWaiting() && !resized_) pump(-1);
    resized_ = false;
}

void TerminalHost::sleep(uint32_t ms) {
    present();
    int64_t end = nowMs() + ms;
    for (int64_t left = ms; left > 0; left = end - nowMs()) pump(int(left));
}

// The program looks for a key while it works (the print loop, for Esc):
// what the terminal has sent is taken without waiting, at most once a
// millisecond, so the check stays cheap. A lone Esc counts once it has
// waited as long as it would in a wait (pump settles it then).
void TerminalHost::pollInput() {
    int64_t now = nowMs();
    if (now == lastPollMs_) return;
    lastPollMs_ = now;
    pump(0);
}

// How long what the decoder holds may wait for more, from when it began.
int TerminalHost::partialWaitMs() const { return decoder_.holdsLoneEsc() ? kEscWaitMs : kSequenceWaitMs; }

void TerminalHost::deviceWait() {
    present();
    pollInput();
}

bool TerminalHost::pump(int timeoutMs) {
    int wait = timeoutMs;
    if (decoder_.inPaste()) {
        int64_t quiet = nowMs() - lastInputMs_;
        if (quiet >= kPasteQuietMs) decoder_.endPaste();
        else if (wait < 0 || wait > kPasteQuietMs - quiet) wait = int(kPasteQuietMs - quiet);
    }
    bool partial = decoder_.waitingForMore();
    if (partial) {
        int64_t left = partialWaitMs() - (nowMs() - partialSinceMs_);
        if (left < 0) left = 0;
        if (wait < 0 || wait > left) wait = int(left);
    }
    pollfd fds[2] = {{session::inputFd(), POLLIN, 0}, {session::signalFd(), POLLIN, 0}};
    int n = poll(fds, 2, wait);
    if (n < 0) return errno == EINTR;
    if (n == 0) {
        if (partial && nowMs() - partialSinceMs_ >= partialWaitMs()) takeEvents(true);
        return partial;
    }
    if (fds[1].revents & POLLIN) handleSignals();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[4096];
        ssize_t got = read(session::inputFd(), buf, sizeof buf);
        if (got > 0) {
            lastInputMs_ = nowMs();
            decoder_.feed(buf, size_t(got));
            // What is held now began with this read, unless it is what was held before.
            if (takeEvents(false) || !partial) partialSinceMs_ = lastInputMs_;
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            // The terminal has gone: nothing can be shown or read any more.
            session::restore(true);
            _exit(1);
        }
    }
    return true;
}

// The answers to the questions asked, read before the terminal is given
// back (a bounded wait: a terminal that never answers costs 100 ms).
void TerminalHost::awaitAnswers() {
    constexpr int kAnswerWaitMs = 100;
    int64_t end = nowMs() + kAnswerWaitMs;
    for (int64_t left = kAnswerWaitMs; session::answersDue() && left > 0; left = end - nowMs()) pump(int(left));
    session::answersCame();
}

bool TerminalHost::takeEvents(bool expired) {
    TermEvent e;
    bool any = false;
    while (decoder_.next(e, expired)) {
        any = true;
        switch (e.kind) {
        case TermEvent::Kind::Key:
            // A paste is typed only where the cursor shows: an open input
            // field. Anywhere else it could run commands, so it is dropped.
            if (!e.pasted || pcCursorVisible()) pcPushKey(e.word);
            break;
        case TermEvent::Kind::Break:
            breakPressed_ = true;
            pcPressBreak();
            break;
        case TermEvent::Kind::Suspend:
            suspend();
            break;
        case TermEvent::Kind::ModeReport:
            if (e.mode == 2026) renderer_.setSynchronized(e.value == 1 || e.value == 2);
            if (e.mode == 1036 && e.value == 2 && !metaSendsEscapeWasOff_) {
                metaSendsEscapeWasOff_ = true;
                restoreChanged();
            }
            if (e.mode == 1007 && e.value == 2) { // asked again after a suspend: set again
                alternateScrollWasOff_ = true; // the restore turns it off before it is on
                restoreChanged();
                session::writeAll("\x1b[?1007h", 8);
            }
            break;
        case TermEvent::Kind::KeyboardFlags:
            // Disambiguated keys, so that Esc is a sequence of its own.
            if (!keyboardPushed_ && !leaving_) {
                keyboardPushed_ = true;
                restoreChanged();
                session::writeAll("\x1b[>1u", 6);
            }
            break;
        case TermEvent::Kind::Attributes:
            session::answersCame();
            break;
        }
    }
    return any;
}

void TerminalHost::handleSignals() {
    char sigs[64];
    ssize_t n;
    while ((n = read(session::signalFd(), sigs, sizeof sigs)) > 0) {
        for (ssize_t i = 0; i < n; i++) {
            switch (sigs[i]) {
            case SIGWINCH:
                takeTerminalSize();
                present();
                break;
            case SIGTSTP:
                suspend();
                break;
            case SIGCONT: // continued after a stop this program did not ask for
                if (ownStop_) ownStop_ = false;
                else resume();
                break;
            default:
                break;
            }
        }
    }
}

void TerminalHost::suspend() {
    awaitAnswers();
    session::restore();
    ownStop_ = true;
    session::stopProcess();
    resume();
}

// Back from a stop: raw mode and the screen's modes again, and a full
// repaint at the terminal's present size.
void TerminalHost::resume() {
    session::enterRawMode();
    screenStarted_ = false;
    takeTerminalSize();
    present();
}

// The terminal's present size, for the renderer (which then repaints what
// fits) and for the machine, whose program lays its page out again for it.
// Below 80 x 24 the machine keeps its size and a notice stands instead.
void TerminalHost::takeTerminalSize() {
    int rows = settings_.rows, columns = settings_.columns;
    if (session::size(rows, columns)) {
        settings_.rows = rows;
        settings_.columns = columns;
    }
    renderer_.resize(settings_.rows, settings_.columns);
    noticeShown_ = false;
    if (size_.take(settings_.rows, settings_.columns)) resized_ = true;
}

// One line on a cleared terminal, cut to its width, once per size.
void TerminalHost::addNotice(std::string& out) {
    if (noticeShown_) return;
    noticeShown_ = true;
    char line[kNoticeSize];
    out += "\x1b[0m\x1b[H\x1b[2J";
    out.append(line, displayNotice("terminal", settings_.columns, settings_.rows, line));
    renderer_.resize(settings_.rows, settings_.columns); // the screen comes back whole
}

void TerminalHost::exit(int code) {
    leaving_ = true;
    if (breakPressed_ && code == 255) {
        // Ctrl-Break: the terminal's own screen back, then "^C" at its cursor.
        awaitAnswers();
        session::restore();
        session::writeAll("^C\n", 3); // the terminal's own modes make the line end
        _exit(code);
    }
    if (!screenStarted_) {
        // Ended before anything was drawn (the colour argument's message):
        // the console text it wrote goes out at the terminal's cursor.
        session::restore();
        char one[2] = {};
        auto glyph = [&](uint8_t ch) -> const char* {
            if (settings_.render.utf8) return glyphUtf8(ch);
            one[0] = glyphAscii(ch);
            return one;
        };
        std::string text = earlyText<std::string>(glyph, "\n");
        session::writeAll(text.data(), text.size());
        _exit(code);
    }
    // The last frame (the blanked screen) would be drawn on the alternate
    // screen just before it is left: the reader never sees it. Where there
    // may be none, the restore erases the screen in the terminal's colours.
    awaitAnswers();
    session::restore();
    _exit(code);
}
