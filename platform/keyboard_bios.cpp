// Keyboard BIOS (int 0x16) over the queue of key words, and the DOS idle
// call (int 0x28). A program that checks for a key twice in a row with no
// other service between is waiting: the host is asked for input then, so
// no wait spins the processor.
#include "platform/machine.h"

bool pcPushKey(uint16_t keyWord) {
    if (pc.keyCount == kKeyQueueSize) return false;
    pc.keys[(pc.keyHead + pc.keyCount) % kKeyQueueSize] = keyWord;
    pc.keyCount++;
    return true;
}

void pcDiscardKeys() {
    pc.keyHead = pc.keyCount = 0;
}

namespace {

uint16_t takeKey() {
    uint16_t word = pc.keys[pc.keyHead];
    pc.keyHead = (pc.keyHead + 1) % kKeyQueueSize;
    pc.keyCount--;
    return word;
}

} // namespace

void int16(Regs& r) {
    switch (r.ah()) {
    case 0x00: // wait for and take a key word
    case 0x10:
        pc.emptyKeyChecks = 0;
        while (pc.keyCount == 0) pc.host->waitForInput();
        r.ax = takeKey();
        break;
    case 0x01: // check for a key: ZF set when none
    case 0x11:
        if (pc.keyCount == 0) pc.host->pollInput();
        if (pc.keyCount > 0) {
            pc.emptyKeyChecks = 0;
            r.zf = false;
            r.ax = pc.keys[pc.keyHead];
        } else {
            r.zf = true;
            if (++pc.emptyKeyChecks >= 2) {
                pc.emptyKeyChecks = 0;
                pc.host->waitForInput();
            }
        }
        break;
    default:
        break;
    }
}

void int28() {
    pc.emptyKeyChecks = 0;
    pc.host->observe(PcEvent{PcEventKind::Idle, 0, 0, {}});
    if (pc.keyCount == 0) pc.host->waitForInput();
}
