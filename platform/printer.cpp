// The first parallel printer, "LPT1", on a POSIX host: where it goes, the
// status it answers, and the opening of one job's stream.
#include <fcntl.h>
#ifdef __linux__
#include <linux/lp.h>
#include <linux/major.h>
#endif
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/host_files.h"
#include "platform/machine.h"

namespace {

constexpr uint8_t kReady = 0x90;
constexpr uint8_t kNoPrinter = 0x08;

void copyText(char* to, size_t size, const char* from) {
    size_t n = 0;
    while (n + 1 < size && from[n]) {
        to[n] = from[n];
        n++;
    }
    to[n] = 0;
}

bool lpOnPath() {
    const char* path = std::getenv("PATH");
    if (!path || !*path) return false;
    char dir[1024];
    while (*path) {
        size_t n = std::strcspn(path, ":");
        char candidate[1100];
        if (n == 0) copyText(dir, sizeof dir, ".");
        else {
            size_t m = n < sizeof dir - 1 ? n : sizeof dir - 1;
            std::memcpy(dir, path, m);
            dir[m] = 0;
        }
        std::strcpy(candidate, dir);
        std::strcat(candidate, "/lp");
        struct stat st;
        if (stat(candidate, &st) == 0 && S_ISREG(st.st_mode) && access(candidate, X_OK) == 0) return true;
        path += n;
        if (*path == ':') path++;
    }
    return false;
}

PrinterDestination fromSetting(const char* setting) {
    PrinterDestination d;
    if (setting[0] == '|') {
        d.kind = PrinterDestination::Command;
        copyText(d.text, sizeof d.text, setting + 1);
    } else {
        d.kind = PrinterDestination::Path;
        copyText(d.text, sizeof d.text, setting);
    }
    return d;
}

// The status of a character device: a printer device's own, as the kernel
// reads it (a parallel port's status register, or a USB printer's port
// status: the two drivers that answer this request); ready for any other
// device that opens for writing; no printer when it does not open, as for a
// printer that another program holds or a terminal that is gone, since the
// job would then go nowhere.
uint8_t deviceStatus(const char* path, dev_t device) {
    int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kNoPrinter;
#ifdef __linux__
    int raw = 0;
    bool got = ioctl(fd, LPGETSTATUS, &raw) == 0;
    close(fd);
    return got ? biosPrinterStatus(raw, major(device) == USB_CHAR_MAJOR) : kReady;
#else
    // No printer driver to ask: a device that opens is ready.
    (void)device;
    close(fd);
    return kReady;
#endif
}

bool parentWritable(const char* path) {
    char dir[1024];
    copyText(dir, sizeof dir, path);
    char* slash = std::strrchr(dir, '/');
    if (!slash) return access(".", W_OK | X_OK) == 0;
    if (slash == dir) slash[1] = 0;
    else *slash = 0;
    return access(dir, W_OK | X_OK) == 0;
}

uint64_t nowMs() {
    timespec t;
    // The system call itself: clock_gettime would bring in the C library's
    // lookup of the vDSO, far more code than this clock needs.
    syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1000000;
}

} // namespace

PrinterDestination printerDestination() {
    if (pc.config.printer) return fromSetting(pc.config.printer);
    const char* env = std::getenv("RAVELIN_LPT1");
    if (env && *env) return fromSetting(env);
    for (const char* dev : {"/dev/usb/lp0", "/dev/lp0"}) {
        if (access(dev, W_OK) == 0) return fromSetting(dev);
    }
    if (lpOnPath()) return fromSetting("|lp -o raw");
    return PrinterDestination{};
}

uint8_t printerStatusByte() {
    if (pc.config.printerStatus >= 0) return uint8_t(pc.config.printerStatus);
    PrinterDestination d = printerDestination();
    switch (d.kind) {
    case PrinterDestination::None:
    case PrinterDestination::Spooler: // not on a POSIX host: its spooler is a command
        return kNoPrinter;
    case PrinterDestination::Command:
        return d.text[0] ? kReady : kNoPrinter;
    case PrinterDestination::Path:
        break;
    }
    struct stat st;
    if (stat(d.text, &st) != 0) return errno == ENOENT && parentWritable(d.text) ? kReady : kNoPrinter;
    if (S_ISDIR(st.st_mode)) return kNoPrinter;
    if (S_ISCHR(st.st_mode)) return deviceStatus(d.text, st.st_rdev);
    return access(d.text, W_OK) == 0 ? kReady : kNoPrinter;
}

namespace {

// fork() without the C library's bookkeeping for threads and fork
// handlers, which this single-threaded program has none of and whose locks
// would take room a program held to 80 KiB does not have. The child only sets two
// signals back, opens /dev/null, moves descriptors and runs the command.
pid_t spawnChild() {
#ifdef __linux__
    return pid_t(syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
#else
    return fork();
#endif
}

} // namespace

int openPrinter(int& pid) {
    pid = -1;
    PrinterDestination d = printerDestination();
    if (d.kind == PrinterDestination::None || d.kind == PrinterDestination::Spooler) return -1;
    if (d.kind == PrinterDestination::Path) {
        struct stat st;
        bool device = stat(d.text, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
        // A device (or a named pipe to a printing program) is written without
        // blocking, so that a printer that takes nothing cannot hold the
        // program for ever; a file is appended to.
        int flags = O_WRONLY | O_CLOEXEC | (device ? O_NONBLOCK : O_APPEND | O_CREAT);
        return open(d.text, flags, 0666);
    }
    collectPrinterCommands();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    pid_t child = spawnChild();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return -1;
    }
    if (child == 0) {
        // The command reads the job on its standard input; what it says goes
        // nowhere, since the screen belongs to the viewer.
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        int null = open("/dev/null", O_RDWR);
        dup2(ends[0], 0);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        // execv, not execl: the small build's C library builds execl's
        // argument array from its varargs in far more code.
        char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), d.text, nullptr};
        execv("/bin/sh", argv);
        _exit(127);
    }
    close(ends[0]);
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    pid = int(child);
    return ends[1];
}

// The commands of finished jobs that have not ended yet. Host processes,
// not part of the machine: they outlive a job, and a reset of the machine.
namespace {

constexpr size_t kCommandsKept = 16;
int runningCommands[kCommandsKept];
size_t runningCount = 0;

} // namespace

void endPrinterCommand(int pid) {
    collectPrinterCommands();
    if (pid < 0 || waitpid(pid_t(pid), nullptr, WNOHANG) != 0) return;
    // Still at work on the job: the viewer goes on at once, and the command
    // is collected once it has ended. With the table full, the oldest is
    // let go: it is left to the system when the program ends.
    if (runningCount == kCommandsKept) {
        std::memmove(runningCommands, runningCommands + 1, (kCommandsKept - 1) * sizeof runningCommands[0]);
        runningCount--;
    }
    runningCommands[runningCount++] = pid;
}

void collectPrinterCommands() {
    size_t kept = 0;
    for (size_t i = 0; i < runningCount; i++) {
        if (waitpid(pid_t(runningCommands[i]), nullptr, WNOHANG) == 0) runningCommands[kept++] = runningCommands[i];
    }
    runningCount = kept;
}

size_t runningPrinterCommands(int* pids, size_t max) {
    size_t n = runningCount < max ? runningCount : max;
    std::memcpy(pids, runningCommands, n * sizeof pids[0]);
    return n;
}

size_t writeFully(int fd, const uint8_t* bytes, size_t n, uint32_t timeoutMs, int& err) {
    size_t done = 0;
    err = 0;
    while (done < n) {
        ssize_t w = write(fd, bytes + done, n - done);
        if (w > 0) {
            done += size_t(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The printer is busy: the program waits here, so the front end
            // may show the screen and take keys (Esc cancels once it moves).
            uint64_t until = nowMs() + timeoutMs;
            int ready = 0;
            pollfd p{fd, POLLOUT, 0};
            for (;;) {
                pc.host->deviceWait();
                uint64_t now = nowMs();
                if (now >= until) break;
                uint64_t slice = until - now < 50 ? until - now : 50;
                ready = poll(&p, 1, int(slice));
                if (ready != 0 && !(ready < 0 && errno == EINTR)) break;
            }
            if (ready > 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL))) continue;
            err = ready == 0 ? ETIMEDOUT : EPIPE;
            return done;
        }
        err = w < 0 ? errno : ENOSPC;
        return done;
    }
    return done;
}
