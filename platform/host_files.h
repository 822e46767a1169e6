// The host side of the printer and the files, shared by the BIOS printer
// service and the DOS file services. Only the platform (and its tests)
// includes this.
#pragma once

#include <cstddef>
#include <cstdint>

// Where "LPT1" goes, resolved afresh for every status test and every job.
struct PrinterDestination {
    enum Kind : uint8_t { None, Path, Command, Spooler } kind = None;
    // The path, the command after the '|', or (Spooler, on Windows) the
    // spooler's printer.
    char text[1024] = {};
};

PrinterDestination printerDestination();
// The BIOS status byte for the destination: 0x90 ready, the printer
// device's own status (a parallel port or a USB printer) where the kernel
// gives it, 0x08 (I/O error) when there is none.
uint8_t printerStatusByte();
// The BIOS status byte from the status a printer device gives: the status
// register of a parallel port, or the port status of a USB printer.
uint8_t biosPrinterStatus(int raw, bool usb);
// Opens the destination for one job: the descriptor, or -1. For a command,
// pid gets the process that reads the pipe.
int openPrinter(int& pid);
// After the pipe is closed: the command is let finish its job while the
// program goes on; it is collected, without waiting, once it has ended.
void endPrinterCommand(int pid);
// Collects the commands of earlier jobs that have ended, without waiting.
void collectPrinterCommands();
// The commands of earlier jobs not yet collected: at most max of their pids.
size_t runningPrinterCommands(int* pids, size_t max);

// Writes all n bytes unless the host refuses; a descriptor in non-blocking
// mode that takes nothing for timeoutMs counts as failed. err gets errno.
size_t writeFully(int fd, const uint8_t* bytes, size_t n, uint32_t timeoutMs, int& err);
