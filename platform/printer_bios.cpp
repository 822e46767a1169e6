// The BIOS printer service (int 0x17) over the host's printer status, and
// the BIOS status byte of a printer port.
#include "platform/host_files.h"
#include "platform/machine.h"

namespace {

constexpr uint8_t kNoPrinter = 0x08;

} // namespace

uint8_t biosPrinterStatus(int raw, bool usb) {
    // The BIOS inverts the acknowledge and error lines of the port. A USB
    // printer reports no busy line: it takes data when it is selected,
    // has paper and no error, and so answers as a port that is not busy.
    uint8_t lines = usb ? uint8_t((raw & 0x38) | 0x80) : uint8_t(raw & 0xF8);
    return uint8_t(lines ^ (usb ? 0x08 : 0x48));
}

void int17(Regs& r) {
    pc.emptyKeyChecks = 0;
    pc.host->observe(PcEvent{PcEventKind::Int17, 0, 0, r});
    uint8_t status = r.dx == 0 ? printerStatusByte() : kNoPrinter;
    switch (r.ah()) {
    case 0x00: // print the character in AL: not used; the printer is reached as a DOS device
    case 0x01: // initialise
    case 0x02: // read status
        r.setAh(status);
        break;
    default:
        break;
    }
}
