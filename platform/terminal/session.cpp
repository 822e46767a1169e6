#include "platform/terminal/session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <exception>
#include <initializer_list>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/common/decimal.h"
#include "platform/common/write_all.h"

namespace session {

namespace {

// Everything the restore needs lives in static storage, set before any
// handler can run it.
int ttyFd = -1;
int pipeFds[2] = {-1, -1};
termios savedModes;
volatile sig_atomic_t rawActive = 0;    // raw mode is on: a restore is due
volatile sig_atomic_t screenActive = 0; // the restore sends restoreBytes
volatile sig_atomic_t writing = 0;      // a frame is being written: it may be cut short
volatile sig_atomic_t questionsOut = 0; // the terminal has answers to send
char restoreBytes[512];
size_t restoreLength = 0;
alignas(16) char altStack[64 * 1024];


// Writes what the terminal takes within about `budgetMs`, without blocking
// (a terminal nobody reads cannot hold the restore); the bytes written.
// Async-signal-safe.
size_t writeBounded(const char* p, size_t n, int budgetMs) {
    int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    size_t done = 0;
    for (int waited = 0; done < n && waited < budgetMs;) {
        ssize_t w = ::write(STDOUT_FILENO, p + done, n - done);
        if (w > 0) {
            done += size_t(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && errno == EAGAIN) {
            pollfd out{STDOUT_FILENO, POLLOUT, 0};
            poll(&out, 1, 20);
            waited += 20;
        } else {
            break;
        }
    }
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags);
    return done;
}

// The screen's modes given back. A frame cut short may end inside an
// escape sequence, and inside a synchronized update: CAN (0x18) ends the
// one and ESC [ ? 2026 l the other first. When the terminal does not
// take them in time, the output it has not read yet is dropped, so that
// the restore is the next thing it reads.
void sendRestore() {
    constexpr char kCancel[] = "\x18\x1b[?2026l";
    constexpr size_t kCancelLength = sizeof kCancel - 1;
    constexpr int kBudgetMs = 200;
    bool cut = writing;
    if ((!cut || writeBounded(kCancel, kCancelLength, kBudgetMs) == kCancelLength) &&
        writeBounded(restoreBytes, restoreLength, kBudgetMs) == restoreLength)
        return;
    tcflush(STDOUT_FILENO, TCOFLUSH);
    if (writeBounded(kCancel, kCancelLength, kBudgetMs) == kCancelLength)
        writeBounded(restoreBytes, restoreLength, kBudgetMs);
}

int64_t monotonicMs() {
    timespec ts{};
    // The system call itself: clock_gettime would bring in the C library's
    // lookup of the vDSO, far more code than this clock needs.
    syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Reads the terminal's input until the device attributes answer
// (CSI ? ... c) has gone by, or 100 ms. What was read is dropped: the
// program is leaving. Async-signal-safe.
void awaitAnswers() {
    constexpr int kWaitMs = 100;
    int state = 0; // 1: Esc, 2: CSI, 3: CSI ? and parameters
    int64_t end = monotonicMs() + kWaitMs;
    for (int64_t left = kWaitMs; left > 0; left = end - monotonicMs()) {
        pollfd in{ttyFd, POLLIN, 0};
        int n = poll(&in, 1, int(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        char buf[256];
        ssize_t got = ::read(ttyFd, buf, sizeof buf);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; i++) {
            char c = buf[i];
            if (state == 3 && c == 'c') {
                questionsOut = 0;
                return;
            }
            if (c == 0x1b) state = 1;
            else if (state == 1 && c == '[') state = 2;
            else if (state == 2 && c == '?') state = 3;
            else if (state != 3 || !((c >= '0' && c <= '9') || c == ';')) state = 0;
        }
    }
    questionsOut = 0;
}

// The error in words when it is the one a start meets (a limit on open
// files), else by number. The program carries no strerror: a table of
// every message would take much of its room.
const char* errorName(int err) {
    if (err == EMFILE) return "too many open files (EMFILE)";
    static char number[24];
    char digits[12];
    stpcpy(stpcpy(number, "error "), decimal(err, digits));
    return number;
}

void reportSignal(int sig) {
    int saved = errno;
    char b = char(sig);
    [[maybe_unused]] ssize_t w = ::write(pipeFds[1], &b, 1);
    errno = saved;
}

// SIGTERM, SIGHUP, SIGINT, SIGQUIT and the crash signals: give the terminal
// back, then let the signal do what it does by default. The one file the
// program maps is its own (a large record), so a SIGBUS is a read of it
// past its end: the file was cut or replaced while the program ran.
void fatalSignal(int sig) {
    restore(sig == SIGHUP);
    static const char changed[] = "the program's file was changed while it ran\n";
    if (sig == SIGBUS) ::writeAll(STDERR_FILENO, changed, sizeof changed - 1);
    signal(sig, SIG_DFL);
    raise(sig);
}

#if __cpp_exceptions
void onTerminate() {
    restore();
    std::abort();
}
#endif

void restoreAtExit() { restore(); }

} // namespace

const char* open() {
    static char why[128];
    auto failed = [](const char* call, int err) {
        size_t n = 0;
        for (const char* part : {call, errorName(err)})
            while (*part && n < sizeof why - 1) why[n++] = *part++;
        why[n] = 0;
        return why;
    };
    ttyFd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    int ttyError = errno;
    if (ttyFd < 0 && isatty(STDIN_FILENO)) ttyFd = STDIN_FILENO;
    if (ttyFd < 0) {
        // ENXIO: no controlling terminal; anything else is a fault of its own.
        if (ttyError == ENXIO || ttyError == ENOENT) return "no terminal to read keys from";
        return failed("the terminal cannot be opened (/dev/tty): ", ttyError);
    }
    if (pipe(pipeFds) != 0) {
        int err = errno;
        if (ttyFd != STDIN_FILENO) ::close(ttyFd);
        ttyFd = -1;
        return failed("no pipe for the signals: ", err);
    }
    for (int fd : pipeFds) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    if (tcgetattr(ttyFd, &savedModes) != 0) return failed("the terminal's modes cannot be read: ", errno);
    return nullptr;
}

void questionsAsked() { questionsOut = 1; }
void answersCame() { questionsOut = 0; }
bool answersDue() { return questionsOut; }

int inputFd() { return ttyFd; }
int signalFd() { return pipeFds[0]; }

bool size(int& rows, int& columns) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 && ioctl(ttyFd, TIOCGWINSZ, &ws) != 0) return false;
    if (ws.ws_row == 0 || ws.ws_col == 0) return false;
    rows = ws.ws_row;
    columns = ws.ws_col;
    return true;
}

void enterRawMode() {
    termios raw = savedModes;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~tcflag_t(OPOST);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(ttyFd, TCSANOW, &raw);
    rawActive = 1;
}

void screenEntered(const char* restoreModes) {
    size_t n = std::strlen(restoreModes);
    if (n >= sizeof restoreBytes) n = sizeof restoreBytes - 1;
    screenActive = 0;
    std::memcpy(restoreBytes, restoreModes, n);
    restoreLength = n;
    screenActive = 1;
}

void restore(bool terminalGone) {
    if (!rawActive) return;
    rawActive = 0;
    if (screenActive && !terminalGone) sendRestore();
    screenActive = 0;
    if (questionsOut && !terminalGone) awaitAnswers();
    // Output already written was processed as it went, so the modes change
    // at once: waiting for it to drain would wait for ever on a terminal
    // that does not read.
    tcflush(ttyFd, TCIFLUSH);
    tcsetattr(ttyFd, TCSANOW, &savedModes);
}

void installSignalHandlers() {
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    sigaltstack(&ss, nullptr);

    struct sigaction sa{};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = reportSignal;
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGWINCH, SIGTSTP, SIGCONT}) sigaction(sig, &sa, nullptr);

    sa.sa_handler = fatalSignal;
    sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(sig, &sa, nullptr);
    signal(SIGTTOU, SIG_IGN);

    std::atexit(restoreAtExit);
#if __cpp_exceptions
    // Without exceptions (the small build) nothing reaches std::terminate
    // but abort, which SIGABRT's handler above covers.
    std::set_terminate(onTerminate);
#endif
}

void stopProcess() {
    struct sigaction dfl{}, old{};
    sigemptyset(&dfl.sa_mask);
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGTSTP, &dfl, &old);
    sigset_t set, prev;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, &prev);
    raise(SIGTSTP); // stops here until SIGCONT
    sigprocmask(SIG_SETMASK, &prev, nullptr);
    sigaction(SIGTSTP, &old, nullptr);
}

void writeAll(const char* bytes, size_t n) {
    // The fatal signals stay deliverable: a terminal that stops reading
    // must not keep the program alive. The restore mends a cut frame.
    writing = 1;
    ::writeAll(STDOUT_FILENO, bytes, n);
    writing = 0;
}

} // namespace session
