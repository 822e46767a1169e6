// The colour adapter's ports and the interrupt flag. Reads of the status
// port 0x3DA move through the states of a display frame so that every
// retrace wait ends.
#include "platform/machine.h"

namespace {

// One frame of status readings: display, horizontal retrace, ..., and a
// vertical retrace (bits 0 and 3) at its end.
constexpr uint8_t kFrame[] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x09, 0x09};

} // namespace

uint8_t portIn(uint16_t port) {
    pc.emptyKeyChecks = 0;
    uint8_t value = 0xFF;
    if (port == 0x3DA) {
        value = kFrame[pc.retraceCounter % sizeof kFrame];
        pc.retraceCounter++;
    }
    pc.host->observe(PcEvent{PcEventKind::PortRead, port, value, {}});
    return value;
}

void portOut(uint16_t port, uint8_t value) {
    pc.emptyKeyChecks = 0;
    if (port == 0x3D8) pc.cgaModeControl = value;
    pc.host->observe(PcEvent{PcEventKind::PortWrite, port, value, {}});
}

void disableInterrupts() {
    pc.interruptsEnabled = false;
    pc.host->observe(PcEvent{PcEventKind::InterruptsOff, 0, 0, {}});
}

void enableInterrupts() {
    pc.interruptsEnabled = true;
    pc.host->observe(PcEvent{PcEventKind::InterruptsOn, 0, 0, {}});
}
