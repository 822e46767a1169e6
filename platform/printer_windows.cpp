// The first parallel printer, "LPT1", on Windows: RAVELIN_LPT1 when set (a
// path, or "|command": each job piped to the command through the command
// interpreter, as a shell runs it), else the default printer through the
// spooler, each job one RAW document of the bytes as they are, else no
// printer.
#include <windows.h>
#include <winspool.h>
#include <winternl.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host_files.h"
#include "platform/machine.h"

namespace {

constexpr uint8_t kReady = 0x90;
constexpr uint8_t kNoPrinter = 0x08;
constexpr uint8_t kPaperOut = 0x38; // out of paper, selected, error
constexpr int kSpoolJob = 0;             // the "pid" of a spooler job
constexpr DWORD kPipeBytes = 64 * 1024;  // what a command's pipe holds
constexpr DWORD kPipeChunk = 4096;       // one write to it: it takes a write whole or not at all

// The spooler job that is open: the printer, and the descriptor the DOS
// handle holds for it (the null device, so that closing it is harmless).
struct SpoolJob {
    HANDLE printer = nullptr;
    int fd = -1;
};
SpoolJob job;

// A console, under any of its names: the viewer's own screen, never a
// printer (its bytes would reach the screen raw).
bool isConsole(HANDLE h) {
    constexpr ULONG kConsoleType = 0x50; // FILE_DEVICE_CONSOLE
    if (GetFileType(h) != FILE_TYPE_CHAR) return false;
    IO_STATUS_BLOCK io{};
    FILE_FS_DEVICE_INFORMATION device{};
    return NtQueryVolumeInformationFile(h, &io, &device, sizeof device, FileFsDeviceInformation) != 0 ||
           device.DeviceType == kConsoleType;
}

// Whether a job could open the path as openPrinter does: an existing file or
// device opened for appending (so a name that Windows takes for a device
// that is not there, like C:\lpt1.out, fails here and not in the job), a
// missing file made in a folder that takes it, and at once removed. A
// folder or a console is no printer.
bool pathWritable(const char* path) {
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h = CreateFileA(path, FILE_APPEND_DATA, kShare, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND)
        h = CreateFileA(path, FILE_APPEND_DATA | DELETE, kShare, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE,
                        nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool console = isConsole(h);
    CloseHandle(h);
    return !console;
}

uint8_t spoolerStatus(const char* name) {
    HANDLE h = nullptr;
    if (!OpenPrinterA(const_cast<char*>(name), &h, nullptr)) return kNoPrinter;
    DWORD need = 0;
    GetPrinterA(h, 2, nullptr, 0, &need);
    uint8_t status = kReady;
    if (need > 0) {
        auto* info = static_cast<PRINTER_INFO_2A*>(std::malloc(need));
        if (info && GetPrinterA(h, 2, reinterpret_cast<BYTE*>(info), need, &need)) {
            DWORD s = info->Status;
            if (s & PRINTER_STATUS_PAPER_OUT) status = kPaperOut;
            else if (s & (PRINTER_STATUS_OFFLINE | PRINTER_STATUS_ERROR | PRINTER_STATUS_NOT_AVAILABLE |
                          PRINTER_STATUS_PAUSED | PRINTER_STATUS_PENDING_DELETION))
                status = kNoPrinter;
        }
        std::free(info);
    }
    ClosePrinter(h);
    return status;
}

int openSpoolJob(const char* name) {
    if (job.printer) return -1; // one job at a time
    HANDLE h = nullptr;
    if (!OpenPrinterA(const_cast<char*>(name), &h, nullptr)) return -1;
    char document[] = "Ravelin document";
    char datatype[] = "RAW";
    DOC_INFO_1A doc{document, nullptr, datatype};
    if (StartDocPrinterA(h, 1, reinterpret_cast<BYTE*>(&doc)) == 0) {
        ClosePrinter(h);
        return -1;
    }
    StartPagePrinter(h);
    int fd = _open("NUL", _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        EndPagePrinter(h);
        EndDocPrinter(h);
        ClosePrinter(h);
        return -1;
    }
    job = SpoolJob{h, fd};
    return fd;
}

// The commands of jobs not yet known to have ended: the program goes on
// while they work, and lets go of each once it has ended. With the table
// full, the oldest is let go at once.
struct Command {
    HANDLE process;
    int pid;
};
constexpr size_t kCommandsKept = 16;
Command commands[kCommandsKept];
size_t commandCount = 0;

void keepCommand(HANDLE process, int pid) {
    collectPrinterCommands();
    if (commandCount == kCommandsKept) {
        CloseHandle(commands[0].process);
        std::memmove(commands, commands + 1, (kCommandsKept - 1) * sizeof commands[0]);
        commandCount--;
    }
    commands[commandCount++] = Command{process, pid};
}

// The job's command: started through the command interpreter with the read
// end of a pipe as its standard input and the null device for its output,
// since the screen belongs to the viewer. The write end is returned as a
// descriptor in non-blocking mode, so that a command that reads nothing
// cannot hold the program (writeFully waits for it, up to its time-out).
int startCommand(const char* command, int& pid) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, kPipeBytes)) return -1;
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    SetNamedPipeHandleState(writeEnd, &mode, nullptr, nullptr);
    HANDLE null = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                              nullptr);
    // /s: the quotes round the command go and the command stays as written.
    char shell[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("ComSpec", shell, sizeof shell);
    bool found = n > 0 && n < sizeof shell;
    if (!found) std::snprintf(shell, sizeof shell, "cmd.exe"); // looked for as a command line's program is
    std::string line = std::string("\"") + shell + "\" /s /c \"" + command + "\"";
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = readEnd;
    start.hStdOutput = start.hStdError = null;
    PROCESS_INFORMATION process{};
    BOOL started = CreateProcessA(found ? shell : nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                  &start, &process);
    CloseHandle(readEnd);
    if (null != INVALID_HANDLE_VALUE) CloseHandle(null);
    if (!started) {
        CloseHandle(writeEnd);
        return -1;
    }
    pid = int(process.dwProcessId);
    CloseHandle(process.hThread);
    keepCommand(process.hProcess, pid);
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_BINARY);
    if (fd < 0) CloseHandle(writeEnd);
    return fd;
}

// A pipe in non-blocking mode takes a write only when it all fits; a command
// that has ended breaks it.
size_t writePipe(HANDLE pipe, const uint8_t* bytes, size_t n, uint32_t timeoutMs, int& err) {
    size_t done = 0;
    ULONGLONG until = GetTickCount64() + timeoutMs;
    while (done < n) {
        DWORD chunk = DWORD(n - done < kPipeChunk ? n - done : kPipeChunk), wrote = 0;
        if (!WriteFile(pipe, bytes + done, chunk, &wrote, nullptr)) {
            err = EPIPE;
            return done;
        }
        if (wrote > 0) {
            done += wrote;
            until = GetTickCount64() + timeoutMs;
            continue;
        }
        // The command is busy: the program waits here, so the front end may
        // show the screen and take keys (Esc cancels once it moves).
        pc.host->deviceWait();
        ULONGLONG now = GetTickCount64();
        if (now >= until) {
            err = ETIMEDOUT;
            return done;
        }
        Sleep(DWORD(until - now < 20 ? until - now : 20));
    }
    return done;
}

} // namespace

PrinterDestination printerDestination() {
    PrinterDestination d;
    const char* setting = pc.config.printer;
    if (!setting) setting = std::getenv("RAVELIN_LPT1");
    if (setting && *setting) {
        d.kind = setting[0] == '|' ? PrinterDestination::Command : PrinterDestination::Path;
        std::snprintf(d.text, sizeof d.text, "%s", setting + (setting[0] == '|' ? 1 : 0));
        return d;
    }
    DWORD size = sizeof d.text;
    if (GetDefaultPrinterA(d.text, &size) && d.text[0]) d.kind = PrinterDestination::Spooler;
    else d.text[0] = 0;
    return d;
}

uint8_t printerStatusByte() {
    if (pc.config.printerStatus >= 0) return uint8_t(pc.config.printerStatus);
    PrinterDestination d = printerDestination();
    switch (d.kind) {
    case PrinterDestination::None:
        return kNoPrinter;
    case PrinterDestination::Spooler:
        return spoolerStatus(d.text);
    case PrinterDestination::Command:
        return d.text[0] ? kReady : kNoPrinter;
    case PrinterDestination::Path:
        break;
    }
    return pathWritable(d.text) ? kReady : kNoPrinter;
}

int openPrinter(int& pid) {
    pid = -1;
    PrinterDestination d = printerDestination();
    switch (d.kind) {
    case PrinterDestination::None:
        return -1;
    case PrinterDestination::Spooler: {
        int fd = openSpoolJob(d.text);
        if (fd >= 0) pid = kSpoolJob; // the job is ended by endPrinterCommand
        return fd;
    }
    case PrinterDestination::Command:
        return startCommand(d.text, pid);
    case PrinterDestination::Path:
        break;
    }
    return _open(d.text, _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

// A spooler job ends when its handle is closed: the spooler then prints it.
// A command's job ends with its pipe; the command goes on alone.
void endPrinterCommand(int pid) {
    collectPrinterCommands();
    if (pid != kSpoolJob || !job.printer) return;
    EndPagePrinter(job.printer);
    EndDocPrinter(job.printer);
    ClosePrinter(job.printer);
    job = SpoolJob{};
}

void collectPrinterCommands() {
    size_t kept = 0;
    for (size_t i = 0; i < commandCount; i++) {
        if (WaitForSingleObject(commands[i].process, 0) == WAIT_TIMEOUT) commands[kept++] = commands[i];
        else CloseHandle(commands[i].process);
    }
    commandCount = kept;
}

size_t runningPrinterCommands(int* pids, size_t max) {
    size_t n = 0;
    for (; n < commandCount && n < max; n++) pids[n] = commands[n].pid;
    return n;
}

size_t writeFully(int fd, const uint8_t* bytes, size_t n, uint32_t timeoutMs, int& err) {
    size_t done = 0;
    err = 0;
    while (done < n) {
        if (job.printer && fd == job.fd) {
            DWORD wrote = 0;
            if (!WritePrinter(job.printer, const_cast<uint8_t*>(bytes + done), DWORD(n - done), &wrote) ||
                wrote == 0) {
                err = EIO;
                return done;
            }
            done += wrote;
            continue;
        }
        HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
        if (GetFileType(h) == FILE_TYPE_PIPE) return done + writePipe(h, bytes + done, n - done, timeoutMs, err);
        int w = _write(fd, bytes + done, unsigned(n - done));
        if (w > 0) {
            done += size_t(w);
            continue;
        }
        err = w < 0 ? errno : ENOSPC;
        return done;
    }
    return done;
}
