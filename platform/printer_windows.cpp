// The first parallel printer, "LPT1", on Windows: RAVELIN_LPT1 (a path) when
// set, else the default printer through the spooler, each job one RAW
// document of the bytes as they are, else no printer.
#include <windows.h>
#include <winspool.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host_files.h"
#include "platform/machine.h"

namespace {

constexpr uint8_t kReady = 0x90;
constexpr uint8_t kNoPrinter = 0x08;
constexpr uint8_t kPaperOut = 0x38; // out of paper, selected, error

// The spooler job that is open: the printer, and the descriptor the DOS
// handle holds for it (the null device, so that closing it is harmless).
struct SpoolJob {
    HANDLE printer = nullptr;
    int fd = -1;
};
SpoolJob job;

bool parentExists(const char* path) {
    char dir[1024];
    std::snprintf(dir, sizeof dir, "%s", path);
    char* cut = nullptr;
    for (char* at = dir; *at; at++)
        if (*at == '/' || *at == '\\') cut = at;
    if (!cut) return true; // the current folder
    cut[cut == dir || cut[-1] == ':' ? 1 : 0] = 0;
    DWORD a = GetFileAttributesA(dir);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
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

} // namespace

// A command kind names the spooler's printer: Windows has no shell to pipe to.
PrinterDestination printerDestination() {
    PrinterDestination d;
    const char* setting = pc.config.printer;
    if (!setting) setting = std::getenv("RAVELIN_LPT1");
    if (setting && *setting) {
        d.kind = PrinterDestination::Path;
        std::snprintf(d.text, sizeof d.text, "%s", setting);
        return d;
    }
    DWORD size = sizeof d.text;
    if (GetDefaultPrinterA(d.text, &size) && d.text[0]) d.kind = PrinterDestination::Command;
    else d.text[0] = 0;
    return d;
}

uint8_t printerStatusByte() {
    if (pc.config.printerStatus >= 0) return uint8_t(pc.config.printerStatus);
    PrinterDestination d = printerDestination();
    switch (d.kind) {
    case PrinterDestination::None:
        return kNoPrinter;
    case PrinterDestination::Command:
        return spoolerStatus(d.text);
    case PrinterDestination::Path:
        break;
    }
    DWORD a = GetFileAttributesA(d.text);
    if (a == INVALID_FILE_ATTRIBUTES) return parentExists(d.text) ? kReady : kNoPrinter;
    if (a & FILE_ATTRIBUTE_DIRECTORY) return kNoPrinter;
    return _access(d.text, 2) == 0 ? kReady : kNoPrinter;
}

int openPrinter(int& pid) {
    pid = -1;
    PrinterDestination d = printerDestination();
    if (d.kind == PrinterDestination::None) return -1;
    if (d.kind == PrinterDestination::Command) {
        int fd = openSpoolJob(d.text);
        if (fd >= 0) pid = 0; // the job is ended by endPrinterCommand
        return fd;
    }
    return _open(d.text, _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

// The job ends when its handle is closed: the spooler then prints it.
void endPrinterCommand(int pid) {
    if (pid < 0 || !job.printer) return;
    EndPagePrinter(job.printer);
    EndDocPrinter(job.printer);
    ClosePrinter(job.printer);
    job = SpoolJob{};
}

void collectStrayCommand() {}

size_t writeFully(int fd, const uint8_t* bytes, size_t n, uint32_t, int& err) {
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
