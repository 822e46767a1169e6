#include "ravelin/program_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "ravelin/text_out.h"

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a named pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return "is not a regular file";
}

// The temporary program while it is being written: a signal whose default
// ends the process removes it first. SIGXFSZ is ignored instead: past the
// file-size limit the write fails, and the failure removes it.
char pendingTemp[4096];
volatile sig_atomic_t tempPending = 0;

bool endsTheProcess(int sig) {
    switch (sig) {
    case SIGKILL: case SIGSTOP: // cannot be caught
    case SIGCHLD: case SIGCONT: case SIGURG: case SIGWINCH: // ignored by default
    case SIGTSTP: case SIGTTIN: case SIGTTOU: // stop
    case SIGXFSZ:
        return false;
    default:
        return true;
    }
}

void removeTempAndEnd(int sig) {
    if (tempPending) ::unlink(pendingTemp);
    ::signal(sig, SIG_DFL);
    ::raise(sig); // delivered once the handler returns
}

// Holds the cleanup handlers for one write; the ones found come back after.
// A signal ignored when ravelin started (nohup) stays ignored.
class TempGuard {
public:
    explicit TempGuard(const std::string& temp) {
        sigset_t all, before;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &before);
        size_t n = temp.size() < sizeof pendingTemp - 1 ? temp.size() : sizeof pendingTemp - 1;
        std::memcpy(pendingTemp, temp.data(), n);
        pendingTemp[n] = 0;
        struct sigaction sa{};
        sigfillset(&sa.sa_mask); // one cleanup at a time
        sa.sa_handler = removeTempAndEnd;
        for (int sig = 1; sig < kSignals; sig++) {
            installed_[sig] = false;
            if (!endsTheProcess(sig) || sigaction(sig, nullptr, &old_[sig]) != 0) continue;
            if (old_[sig].sa_handler == SIG_IGN) continue;
            installed_[sig] = sigaction(sig, &sa, nullptr) == 0;
        }
        ::signal(SIGXFSZ, SIG_IGN);
        sigprocmask(SIG_SETMASK, &before, nullptr);
    }
    // The name in pendingTemp is a file of ours from now on.
    void armed() { tempPending = 1; }
    ~TempGuard() {
        tempPending = 0;
        for (int sig = 1; sig < kSignals; sig++)
            if (installed_[sig]) sigaction(sig, &old_[sig], nullptr);
    }
    TempGuard(const TempGuard&) = delete;
    TempGuard& operator=(const TempGuard&) = delete;

private:
    static constexpr int kSignals = 65; // Linux's, real-time ones included
    struct sigaction old_[kSignals];
    bool installed_[kSignals];
};

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode a new executable gets: everyone's run bit, less the umask.
mode_t executableMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0777 & ~mask;
}

// The bytes go to a temporary file beside `path`, renamed over it once
// complete, with `mode`. Only a regular file is replaced: a device, a named
// pipe or a directory at `path` stays as it is.
bool writeReplacing(const std::string& bytes, const std::string& path, mode_t mode, std::string& error) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = kindOf(st.st_mode);
        return false;
    }
    std::string temp = directoryOf(path) + "/." + baseOf(path) + ".XXXXXX";
    TempGuard guard(temp);
    int fd = ::mkstemp(pendingTemp);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    guard.armed();
    temp = pendingTemp;
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = std::strerror(saved);
    }
    return ok;
}

} // namespace

bool writeExecutable(const std::string& bytes, const std::string& path, std::string& error) {
    return writeReplacing(bytes, path, executableMode(), error);
}

bool writePage(const std::string& bytes, const std::string& path, std::string& error) {
    return writeReplacing(bytes, path, executableMode() & 0666, error);
}

bool readWholeFile(const std::string& path, size_t limit, const char* largest, std::string& bytes,
                   std::string& error, std::string (*vet)(int fd, const std::string& path)) {
    // Without blocking: a named pipe with no writer cannot hold the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st;
    bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        error = statted ? kindOf(st.st_mode) : std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (vet) {
        error = vet(fd, path);
        if (!error.empty()) {
            ::close(fd);
            return false;
        }
    }
    bytes.clear();
    // A regular file's size is known: one too long is not read at all, and
    // one that fits is read into room made once.
    if (uint64_t(st.st_size) > limit) {
        ::close(fd);
        error = "over " + decimal((long long)limit) + " bytes, " + largest;
        return false;
    }
    bytes.reserve(size_t(st.st_size) + 1);
    bool ok = true;
    char buf[65536];
    while (ok && bytes.size() <= limit) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ok = false;
        }
        if (n <= 0) break;
        bytes.append(buf, size_t(n));
    }
    ::close(fd);
    if (ok && bytes.size() > limit) {
        error = "over " + decimal((long long)limit) + " bytes, " + largest;
        ok = false;
    }
    if (!ok) bytes.clear();
    return ok;
}
