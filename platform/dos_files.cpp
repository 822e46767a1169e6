// DOS file and device services over the host's files. A name is taken as
// typed: relative to the machine's file root, or as an absolute path. The
// device names "LPT1" and "PRN" open the printer. As on DOS a directory
// cannot be opened as a file, and a full disk shortens a write without an
// error code. On Windows a device name is the device in any folder and
// with any extension, as DOS and Windows take it ("lpt1.txt" is the printer).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>
#include <cstring>

#include "platform/host_files.h"
#include "platform/machine.h"

namespace {

#ifdef _WIN32
// Windows: files are binary and not inherited; its opens do not block and
// it has no write signals.
constexpr int kHostFlags = O_BINARY | O_NOINHERIT, kNoBlock = 0;
constexpr const char* kNullDevice = "NUL";
#else
constexpr int kHostFlags = O_CLOEXEC, kNoBlock = O_NONBLOCK;
constexpr const char* kNullDevice = "/dev/null";
#endif

bool sameLetters(const char* a, const char* b) {
    for (; *a && *b; a++, b++) {
        char x = *a >= 'a' && *a <= 'z' ? char(*a - 32) : *a;
        if (x != *b) return false;
    }
    return *b == 0 && (*a == 0 || (a[0] == ':' && a[1] == 0));
}

bool isPrinterName(const char* name) {
#ifdef _WIN32
    // The last part of the path, up to its extension.
    for (const char* at = name; *at; at++)
        if (*at == '/' || *at == '\\' || *at == ':') name = at[1] ? at + 1 : name;
    char base[8] = {};
    for (size_t i = 0; i + 1 < sizeof base && name[i] && name[i] != '.'; i++) base[i] = name[i];
    name = base;
#endif
    return sameLetters(name, "LPT1") || sameLetters(name, "PRN");
}

bool isAbsolute(const char* name) {
#ifdef _WIN32
    if (name[0] == '\\' || (name[0] && name[1] == ':')) return true;
#endif
    return name[0] == '/';
}

uint16_t dosError(int err) {
    switch (err) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: return kDosPathNotFound;
    case EMFILE: case ENFILE: return kDosTooManyFiles;
    default: return kDosAccessDenied;
    }
}

// The host path of a name: the file root in front of a relative name.
bool hostPath(const char* name, char* out, size_t size) {
    const char* root = pc.config.fileRoot ? pc.config.fileRoot : "";
    size_t rootLength = isAbsolute(name) ? 0 : std::strlen(root);
    size_t nameLength = std::strlen(name);
    if (rootLength + 1 + nameLength + 1 > size) return false;
    out[0] = 0;
    if (rootLength) {
        std::memcpy(out, root, rootLength);
        out[rootLength] = '/';
        out[rootLength + 1] = 0;
    }
    std::strcat(out, name);
    return true;
}

DosHandle* slot(uint16_t handle) {
    if (handle < kFirstDosHandle || handle >= kFirstDosHandle + kDosHandles) return nullptr;
    DosHandle* h = &pc.handles[handle - kFirstDosHandle];
    return h->fd >= 0 ? h : nullptr;
}

uint16_t take(int fd, bool device, bool printer, int pid, uint16_t& handle) {
    for (size_t i = 0; i < kDosHandles; i++) {
        if (pc.handles[i].fd < 0) {
            pc.handles[i] = DosHandle{fd, device, printer, pid, false};
            handle = uint16_t(kFirstDosHandle + i);
            return 0;
        }
    }
    close(fd);
    if (pid >= 0) endPrinterCommand(pid);
    return kDosTooManyFiles;
}

bool isCharDevice(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
}

// A write to a pipe whose reader has gone, or beyond the file-size limit,
// comes back as an error instead of ending the program.
void ignoreWriteSignals() {
#ifndef _WIN32
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
#endif
}

} // namespace

uint16_t dosOpen(const char* name, uint16_t& handle) {
    handle = 0;
    if (isPrinterName(name)) {
        // The printer device always exists; reading it gives nothing.
        int fd = open(kNullDevice, O_RDONLY | kHostFlags);
        if (fd < 0) return dosError(errno);
        return take(fd, true, true, -1, handle);
    }
    char path[2048];
    if (!hostPath(name, path, sizeof path)) return kDosPathNotFound;
    if (!name[0]) return kDosFileNotFound;
    int fd = open(path, O_RDONLY | kHostFlags | kNoBlock);
    if (fd < 0) return dosError(errno);
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return kDosAccessDenied;
    }
    return take(fd, S_ISCHR(st.st_mode), false, -1, handle);
}

uint16_t dosCreate(const char* name, uint16_t& handle) {
    handle = 0;
    ignoreWriteSignals();
    if (isPrinterName(name)) {
        int pid = -1;
        int fd = openPrinter(pid);
        if (fd < 0) return kDosFileNotFound;
        return take(fd, true, true, pid, handle);
    }
    char path[2048];
    if (!hostPath(name, path, sizeof path)) return kDosPathNotFound;
    if (!name[0]) return kDosFileNotFound;
    // Without blocking: a pipe with no reader cannot hold the program.
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | kHostFlags | kNoBlock, 0666);
    if (fd < 0) return dosError(errno);
    return take(fd, isCharDevice(fd), false, -1, handle);
}

uint16_t dosWrite(uint16_t handle, const uint8_t* bytes, uint16_t count, uint16_t& written) {
    written = 0;
    DosHandle* h = slot(handle);
    if (!h) return kDosInvalidHandle;
    PcEventKind kind = h->printer ? PcEventKind::PrinterWrite : PcEventKind::FileWrite;
    pc.host->observe(PcEvent{kind, handle, count, {}});
    // A destination that failed once, a printer that took nothing for the
    // whole time-out above all, is not waited for again.
    if (h->broken) return kDosWriteFault;
    int err = 0;
    written = uint16_t(writeFully(h->fd, bytes, count, pc.config.printerTimeoutMs, err));
    if (err == 0 || err == ENOSPC || err == EFBIG) return 0;
    h->broken = true;
    return kDosWriteFault;
}

uint16_t dosClose(uint16_t handle) {
    DosHandle* h = slot(handle);
    if (!h) return kDosInvalidHandle;
    close(h->fd);
    int pid = h->commandPid;
    *h = DosHandle{};
    endPrinterCommand(pid);
    return 0;
}

bool dosIsDevice(uint16_t handle) {
    DosHandle* h = slot(handle);
    return h && h->device;
}

void dosCloseAll() {
    for (size_t i = 0; i < kDosHandles; i++) {
        if (pc.handles[i].fd >= 0) dosClose(uint16_t(kFirstDosHandle + i));
    }
}
