// The first parallel printer, "LPT1", in a page: a file of the page's own
// (platform/page_files.h) that each job appends to, which the front end
// hands to the browser's print dialog once the job is closed. It is always
// ready and never blocks: there is no device behind it and no command.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_files.h"
#include "platform/machine.h"
#include "platform/page_files.h"

namespace {

constexpr uint8_t kReady = 0x90;

const char* printerPath() { return pc.config.printer ? pc.config.printer : kPagePrinterFile; }

} // namespace

PrinterDestination printerDestination() {
    PrinterDestination d;
    d.kind = PrinterDestination::Path;
    const char* path = printerPath();
    for (size_t n = 0; n + 1 < sizeof d.text && path[n]; n++) d.text[n] = path[n];
    return d;
}

uint8_t printerStatusByte() {
    return pc.config.printerStatus >= 0 ? uint8_t(pc.config.printerStatus) : kReady;
}

int openPrinter(int& pid) {
    pid = -1;
    return open(printerPath(), O_WRONLY | O_APPEND | O_CREAT, 0666);
}

void endPrinterCommand(int) {}
void collectPrinterCommands() {}
size_t runningPrinterCommands(int*, size_t) { return 0; }

size_t writeFully(int fd, const uint8_t* bytes, size_t n, uint32_t, int& err) {
    ssize_t w = write(fd, bytes, n);
    err = w < 0 ? errno : 0;
    return w < 0 ? 0 : size_t(w);
}
