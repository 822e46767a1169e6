// The machine record, its set-up by a front end, and the services that are
// not video: clock, idle call, Ctrl-Break, command line and program exit.
#include "platform/machine.h"

#include <cstdlib>
#include <cstring>

Pc pc;

namespace {

uint8_t monoMemory[kVideoBytes];
uint8_t colourMemory[kVideoBytes];

void notify(PcEventKind kind, uint32_t value = 0) {
    pc.host->observe(PcEvent{kind, 0, value, {}});
}

} // namespace

// Blanks in 0x07, the cells copied in doubling runs: a machine is reset for
// every program run, so this is kept cheap.
void pcBlankVideo(uint8_t* mem) {
    mem[0] = ' ';
    mem[1] = 0x07;
    for (size_t done = 2; done < kVideoBytes; done *= 2)
        std::memcpy(mem + done, mem, done < kVideoBytes - done ? done : kVideoBytes - done);
}

void pcReset(const PcConfig& config, PcHost* host) {
    // Every service may call the host: a machine without one cannot run.
    if (!host) std::abort();
    pc.config = config;
    pc.host = host;
    pc.mono = monoMemory;
    pc.colour = colourMemory;
    pc.videoToBlank = 3; // the active segment is blanked below, when the start attribute is set
    pc.videoMode = config.videoMode;
    pc.rows = config.rows < 24 ? 24 : (config.rows > kVideoRows ? kVideoRows : config.rows);
    pc.cursorRow = config.startCursorRow;
    pc.cursorColumn = config.startCursorColumn;
    bool mono = config.videoMode == 7;
    pc.cursorStart = mono ? 11 : 6;
    pc.cursorEnd = mono ? 12 : 7;
    pc.blinkEnabled = true;
    pc.cgaModeControl = 0x29;
    pc.retraceCounter = 0;
    pc.interruptsEnabled = true;
    pc.bells = pc.bellsTaken = 0;
    pc.scrollHintCount = 0;
    pc.scrollHintsLost = false;
    pc.keyHead = pc.keyCount = 0;
    pc.emptyKeyChecks = 0;
    pc.breakFlag = false;
    pc.newRows = 0;
    dosCloseAll(); // what a run before this one left open
    pc.inOutResult = 0;
    pc.dosOpens = pc.dosWrites = pc.diskBytes = 0;
    std::strncpy(pc.commandTail, config.commandTail ? config.commandTail : "", kCommandTailSize - 1);
    pc.commandTail[kCommandTailSize - 1] = 0;
    // The screen the program is started on: the start attribute under the cursor.
    uint8_t* mem = pcVideo(pcActiveSegment());
    size_t at = (size_t(pc.cursorRow) * kScreenColumns + pc.cursorColumn) * 2;
    if (at + 1 < kVideoBytes) mem[at + 1] = config.startAttr;
}

void pcDelay(uint32_t ms) {
    pc.emptyKeyChecks = 0;
    notify(PcEventKind::Delay, ms);
    pc.host->sleep(ms);
}

uint8_t pcBiosDataByte(uint16_t offset) {
    switch (offset) {
    case 0x49: return pc.videoMode;
    case 0x4A: return kScreenColumns;
    case 0x50: return pc.cursorColumn;
    case 0x51: return pc.cursorRow;
    case 0x84: return uint8_t(pc.rows - 1);
    default: return 0;
    }
}

// As the BIOS does, Ctrl-Break also puts an empty key word in the queue, so
// that a program waiting for a key wakes up.
void pcPressBreak() {
    pc.breakFlag = true;
    pcPushKey(0x0000);
}

bool pcInputWaiting() { return pc.keyCount != 0 || pc.breakFlag; }

bool pcBreakPending() { return pc.breakFlag; }

const DosHandle* pcDosHandle(uint16_t handle) {
    if (handle < kFirstDosHandle || handle >= kFirstDosHandle + kDosHandles) return nullptr;
    const DosHandle& h = pc.handles[handle - kFirstDosHandle];
    return h.fd < 0 ? nullptr : &h;
}

bool pcTakeBreak() {
    bool was = pc.breakFlag;
    pc.breakFlag = false;
    return was;
}

void pcDisplayResized(int rows) {
    uint8_t r = uint8_t(rows < 24 ? 24 : rows > kVideoRows ? kVideoRows : rows);
    pc.newRows = r == pc.rows ? 0 : r;
}

uint8_t pcTakeResize() {
    if (pc.newRows == 0) return 0;
    pc.rows = pc.newRows;
    pc.newRows = 0;
    return pc.rows;
}

const char* pcCommandTail() { return pc.commandTail; }

void pcExit(int code) {
    pc.host->exit(code);
    std::abort(); // a host's exit does not return
}
