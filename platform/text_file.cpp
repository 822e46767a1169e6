// The runtime's text files: see platform/pc.h.
#include "platform/machine.h"

namespace {

// Every runtime file operation is a service between two keyboard checks:
// a program printing while it looks for Esc is not waiting for a key.
void serviced() { pc.emptyKeyChecks = 0; }

void fail(uint16_t code) {
    if (pc.inOutResult == 0) pc.inOutResult = code;
}

void putOut(TextFile& f) {
    if (f.count == 0) return;
    uint16_t asked = f.count;
    uint16_t written = 0;
    uint16_t error = dosWrite(f.handle, f.buffer, asked, written);
    f.count = 0;
    if (error) fail(error);
    else if (written < asked) fail(kDiskWriteError);
}

} // namespace

void assignText(TextFile& f, const uint8_t* name, uint8_t length) {
    f = TextFile{};
    for (unsigned i = 0; i < length; i++) f.name[i] = char(name[i]);
    f.name[length] = 0;
}

namespace {

// Open for reading (reset) or create for writing (rewrite).
void openText(TextFile& f, TextMode mode) {
    serviced();
    if (f.mode != TextMode::Closed) closeText(f);
    uint16_t error = mode == TextMode::Input ? dosOpen(f.name, f.handle) : dosCreate(f.name, f.handle);
    if (error) {
        fail(error);
        return;
    }
    f.mode = mode;
    f.device = dosIsDevice(f.handle);
    f.count = 0;
}

} // namespace

void resetText(TextFile& f) { openText(f, TextMode::Input); }
void rewriteText(TextFile& f) { openText(f, TextMode::Output); }

void writeText(TextFile& f, const uint8_t* bytes, uint16_t n) {
    serviced();
    if (f.mode != TextMode::Output) {
        fail(f.mode == TextMode::Closed ? kFileNotOpen : kNotOpenForOutput);
        return;
    }
    for (uint16_t i = 0; i < n; i++) {
        f.buffer[f.count++] = bytes[i];
        if (f.count == kTextBufferSize) putOut(f);
    }
    if (f.device) putOut(f);
}

void flushText(TextFile& f) {
    serviced();
    if (f.mode == TextMode::Output) putOut(f);
}

void closeText(TextFile& f) {
    serviced();
    if (f.mode == TextMode::Closed) {
        fail(kFileNotOpen);
        return;
    }
    if (f.mode == TextMode::Output) putOut(f);
    dosClose(f.handle);
    f.mode = TextMode::Closed;
}

uint16_t ioResult() {
    serviced();
    uint16_t r = pc.inOutResult;
    pc.inOutResult = 0;
    return r;
}
