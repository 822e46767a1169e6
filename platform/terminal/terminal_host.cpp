#include "platform/terminal/terminal_host.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <unistd.h>

#include "platform/common/early_text.h"
#include "platform/common/glyphs.h"
#include "platform/terminal/session.h"

namespace {

// n in decimal, in buf (at least 12 bytes); n is not negative.
const char* decimalText(int n, char* buf) {
    char* p = buf + 11;
    *p = 0;
    do *--p = char('0' + n % 10); while (n /= 10);
    return p;
}

int64_t nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

TerminalHost::TerminalHost(const TerminalSettings& settings)
    : settings_(settings), decoder_(settings.render.utf8), renderer_(settings.render) {
    renderer_.resize(settings.rows, settings.columns);
    machineRows_ = settings.rows > kVideoRows ? kVideoRows : settings.rows;
}

// The modes the program's screen needs: the alternate screen, bracketed
// paste, no autowrap (so the bottom-right cell can be written), no cursor.
std::string TerminalHost::setupModes() const { return "\x1b[?1049;2004h\x1b[?7;25l"; }

// What the first frame does not need goes out with the second: Meta sent as
// an Esc prefix (after asking how it was, to give it back; until then an
// Alt-digit comes as an 8-bit character, which the decoder reads too), and
// the question whether frames can be held until whole (synchronized
// output), whose answer serves the frames after. The device attributes
// question goes last: every terminal answers it, and in order, so its answer
// says that no other is still to come.
void TerminalHost::addLaterModes(std::string& out) {
    if (settings_.linuxConsole) return;
    out += "\x1b[?1036$p\x1b[?1036h";
    if (!syncAsked_) out += "\x1b[?2026$p";
    out += "\x1b[c";
    syncAsked_ = true;
    session::questionsAsked();
}

// The modes are set and reset several to a sequence, and the cursor's shape
// given back only once one was sent: the way out costs what less's does.
std::string TerminalHost::restoreModes() const {
    std::string s = "\x1b[m\x1b[r\x1b[?7;25h";
    if (shapeSent_) s += settings_.linuxConsole ? "\x1b[?0c" : "\x1b[0 q";
    s += metaSendsEscapeWasOff_ ? "\x1b[?1036;2004;1049l" : "\x1b[?2004;1049l";
    return s;
}

void TerminalHost::present() {
    std::string out;
    if (!screenStarted_) {
        out = setupModes();
        framesShown_ = 0;
        session::screenEntered(restoreModes().c_str());
        screenStarted_ = true;
    }
    PcScrolls scrolls = pcTakeScrolls();
    if (tooSmall_) {
        addNotice(out);
        if (pcTakeBell()) out += '\a';
        if (!out.empty()) session::writeAll(out.data(), out.size());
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
        session::screenEntered(restoreModes().c_str());
    }
    if (!frame.empty() && framesShown_++ == 1 && !leaving_) addLaterModes(out);
    out += frame;
    // The bells rung since the last frame, after it, so that the message they
    // go with is on screen when they sound; a burst sounds once.
    if (pcTakeBell()) out += '\a';
    if (!out.empty()) session::writeAll(out.data(), out.size());
}

// A resize ends the wait too (once), so that the key loop can lay the page
// out for the new size before the next key.
void TerminalHost::waitForInput() {
    present();
    while (pc.keyCount == 0 && !pc.breakFlag && !resized_) pump(-1);
    resized_ = false;
}

void TerminalHost::sleep(uint32_t ms) {
    present();
    int64_t end = nowMs() + ms;
    for (int64_t left = ms; left > 0; left = end - nowMs()) pump(int(left));
    pc.clockMs += ms;
}

// The program looks for a key while it works (the print loop, for Esc):
// what the terminal has sent is taken without waiting, at most once a
// millisecond, so the check stays cheap. A lone Esc counts once it has
// waited as long as it would in a wait.
void TerminalHost::pollInput() {
    int64_t now = nowMs();
    if (now == lastPollMs_) return;
    lastPollMs_ = now;
    pump(0, false);
    if (decoder_.waitingForMore() && now - partialSinceMs_ >= kEscWaitMs) takeEvents(true);
}

void TerminalHost::deviceWait() {
    present();
    pollInput();
}

bool TerminalHost::pump(int timeoutMs, bool expireEsc) {
    int wait = timeoutMs;
    if (decoder_.inPaste()) {
        int64_t quiet = nowMs() - lastInputMs_;
        if (quiet >= kPasteQuietMs) decoder_.endPaste();
        else if (wait < 0 || wait > kPasteQuietMs - quiet) wait = int(kPasteQuietMs - quiet);
    }
    bool partial = decoder_.waitingForMore();
    if (partial && (wait < 0 || wait > kEscWaitMs)) wait = kEscWaitMs;
    pollfd fds[2] = {{session::inputFd(), POLLIN, 0}, {session::signalFd(), POLLIN, 0}};
    int n = poll(fds, 2, wait);
    if (n < 0) return errno == EINTR;
    if (n == 0) {
        if (partial && expireEsc) takeEvents(true);
        return partial;
    }
    if (fds[1].revents & POLLIN) handleSignals();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[4096];
        ssize_t got = read(session::inputFd(), buf, sizeof buf);
        if (got > 0) {
            lastInputMs_ = nowMs();
            decoder_.feed(buf, size_t(got));
            takeEvents(false);
            if (!partial && decoder_.waitingForMore()) partialSinceMs_ = nowMs();
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            // The terminal has gone: nothing can be shown or read any more.
            session::restore(true);
            _exit(1);
        }
    }
    return true;
}

// The answers to the questions asked, read before the terminal is given
// back (a bounded wait: a terminal that never answers costs 100 ms). Keys
// typed meanwhile are dropped, as the restore drops them.
void TerminalHost::awaitAnswers() {
    constexpr int kAnswerWaitMs = 100;
    int64_t end = nowMs() + kAnswerWaitMs;
    for (int64_t left = kAnswerWaitMs; session::answersDue() && left > 0; left = end - nowMs()) {
        pollfd in{session::inputFd(), POLLIN, 0};
        int n = poll(&in, 1, int(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        char buf[512];
        ssize_t got = read(session::inputFd(), buf, sizeof buf);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        decoder_.feed(buf, size_t(got));
        takeEvents(false, true);
    }
    session::answersCame();
}

void TerminalHost::takeEvents(bool expired, bool answersOnly) {
    TermEvent e;
    while (decoder_.next(e, expired)) {
        if (answersOnly && e.kind != TermEvent::Kind::ModeReport && e.kind != TermEvent::Kind::Attributes)
            continue;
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
                session::screenEntered(restoreModes().c_str());
            }
            break;
        case TermEvent::Kind::Attributes:
            session::answersCame();
            break;
        }
    }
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
    tooSmall_ = settings_.rows < 24 || settings_.columns < 80;
    noticeShown_ = false;
    if (tooSmall_) return;
    int fit = settings_.rows > kVideoRows ? kVideoRows : settings_.rows;
    if (fit != machineRows_) {
        pcDisplayResized(fit);
        machineRows_ = fit;
        resized_ = true;
    }
}

// One line on a cleared terminal, cut to its width, once per size.
void TerminalHost::addNotice(std::string& out) {
    if (noticeShown_) return;
    noticeShown_ = true;
    char c[12], r[12];
    std::string line = "Make the terminal at least 80 x 24 to read on (it is ";
    line += decimalText(settings_.columns, c);
    line += " x ";
    line += decimalText(settings_.rows, r);
    line += ")";
    if (int(line.size()) > settings_.columns) line.resize(size_t(settings_.columns));
    out += "\x1b[0m\x1b[H\x1b[2J";
    out += line;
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
    // screen just before it is left: the reader never sees it. The Linux
    // console has no alternate screen, so there it is drawn.
    if (settings_.linuxConsole) present();
    awaitAnswers();
    session::restore();
    _exit(code);
}
