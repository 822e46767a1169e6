// DOS file and device services over the host's files. A name is taken as
// typed: relative to the machine's file root, or as an absolute path. The
// device names "LPT1" and "PRN" open the printer. As on DOS a directory
// cannot be opened as a file, any existing file opens for reading, and a
// full disk shortens a write without an error code. A terminal is no file
// of the machine's: its screen is the front end's. On Windows a device name
// is the device in any folder and with any extension, as DOS and Windows
// take it ("lpt1.txt" is the printer).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <winternl.h>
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
constexpr int kHostFlags = O_BINARY | O_NOINHERIT, kNoBlock = 0, kNoCtty = 0;
constexpr const char* kNullDevice = "NUL";
#else
constexpr int kHostFlags = O_CLOEXEC, kNoBlock = O_NONBLOCK, kNoCtty = O_NOCTTY;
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

// The faults a test asked for (platform/machine.h: DosFaults).
bool injectOpenFault() { return ++pc.dosOpens == pc.config.faults.failOpen; }

bool injectWriteFault() {
    const DosFaults& f = pc.config.faults;
    uint32_t n = ++pc.dosWrites;
    return f.failWrite && (n == f.failWrite || (f.failWritesAfter && n > f.failWrite));
}

// How many of count bytes a disk file takes before the disk is full.
uint16_t diskRoomFor(const DosHandle& h, uint16_t count) {
    if (h.device) return count;
    uint32_t room = pc.config.faults.diskRoom - pc.diskBytes;
    return uint16_t(count < room ? count : room);
}

bool isCharDevice(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
}

// --- Names the host must not hand out -------------------------------------
// A terminal, whatever its name (/dev/tty, /dev/stdout, /proc/self/fd/1, a
// pty): bytes written there would reach a screen, the program's own above
// all, raw. It is no file of the machine's.
#ifdef _WIN32
// Windows has no call that tells a console from a write-only handle (its
// console calls want read access), and its isatty is true of every
// character device. So every character device is taken for one but the
// null device and a parallel port: consoles under any of their names (CON,
// CONOUT$, CONIN$, con.txt, \\.\CON), serial lines, and the host terminals
// that a compatibility layer shows as devices.
bool isTerminal(int fd) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_CHAR) return false;
    constexpr ULONG kNullType = 0x15, kParallelType = 0x16; // FILE_DEVICE_NULL, FILE_DEVICE_PARALLEL_PORT
    IO_STATUS_BLOCK io{};
    FILE_FS_DEVICE_INFORMATION device{};
    if (NtQueryVolumeInformationFile(h, &io, &device, sizeof device, FileFsDeviceInformation) != 0) return true;
    return device.DeviceType != kNullType && device.DeviceType != kParallelType;
}
#else
bool isTerminal(int fd) { return isatty(fd) == 1; }
#endif

// An existing regular file the reader may not read: DOS has no such file,
// and opening it for reading succeeds there. A handle that only names it
// stands for it (nothing reads through a handle opened for reading).
int openUnreadable(const char* path) {
#ifndef O_PATH
    (void)path; // no handle that only names a file: the answer stays
    errno = EACCES;
    return -1;
#else
    int fd = open(path, O_PATH | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        fd = -1;
        errno = EACCES;
    }
    return fd;
#endif
}

// Opens for writing, emptied, or made when missing. A missing name is made
// only as itself: a symbolic link whose target is missing is not followed
// to make that target (O_EXCL), since the file made would be one the reader
// never named.
int openForWriting(const char* path) {
    constexpr int kFlags = O_WRONLY | O_TRUNC | kHostFlags | kNoCtty | kNoBlock;
    int fd = open(path, kFlags);
    if (fd < 0 && errno == ENOENT) {
        fd = open(path, kFlags | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST) errno = ENOENT;
    }
    return fd;
}
// ---------------------------------------------------------------------------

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
    if (injectOpenFault()) return pc.config.faults.openError;
    if (isPrinterName(name)) {
        // The printer device always exists; reading it gives nothing.
        int fd = open(kNullDevice, O_RDONLY | kHostFlags);
        if (fd < 0) return dosError(errno);
        return take(fd, true, true, -1, handle);
    }
    char path[2048];
    if (!hostPath(name, path, sizeof path)) return kDosPathNotFound;
    if (!name[0]) return kDosFileNotFound;
    int fd = open(path, O_RDONLY | kHostFlags | kNoBlock | kNoCtty);
    if (fd < 0 && errno == EACCES) fd = openUnreadable(path);
    if (fd < 0) return dosError(errno);
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || isTerminal(fd)) {
        close(fd);
        return kDosAccessDenied;
    }
    return take(fd, S_ISCHR(st.st_mode), false, -1, handle);
}

uint16_t dosCreate(const char* name, uint16_t& handle) {
    handle = 0;
    if (injectOpenFault()) return pc.config.faults.openError;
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
    int fd = openForWriting(path);
    if (fd < 0) return dosError(errno);
    if (isTerminal(fd)) {
        close(fd);
        return kDosAccessDenied;
    }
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
    if (injectWriteFault()) return kDosWriteFault;
    int err = 0;
    written = uint16_t(writeFully(h->fd, bytes, diskRoomFor(*h, count), pc.config.printerTimeoutMs, err));
    if (!h->device) pc.diskBytes += written;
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
