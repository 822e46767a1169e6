// What the two viewer fuzz targets share: a test machine that checks the
// viewer's invariants every time the program waits for a key, and the keys
// a fuzz input stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/document_image.h"
#include "document/control_codes.h"
#include "document/line_index.h"
#include "screen/screen.h"
#include "tests/machine/test_machine.h"
#include "program/key_loop.h"
#include "program/program.h"

namespace fuzzing {

// Cells as the machine starts them: blanks in 0x07. In a file of its own,
// left out of the coverage, which would otherwise count every cell compared.
bool blank(const uint8_t* cells, size_t bytes);

// Every key the viewer, its prompts and its help window answer to, and a
// few it does not. One input byte picks one.
inline uint16_t keyOf(uint8_t b) {
    using namespace keys;
    static const uint16_t table[] = {
        Esc, Enter, Space, Backspace, TabKey, F1, Up, Down, Left, Right, PgUp, PgDn, Home, End, Ins, Del,
        CtrlPgUp, CtrlPgDn, CtrlHome, CtrlEnd, CtrlF10, AltF1, AltF2, AltF8, AltF9, AltF10, ShiftF3, ShiftF5,
        alt(0), alt(1), alt(2), alt(3), alt(4), alt(5), alt(6), alt(7), alt(8), alt(9),
        0x5900, 0x5A00, 0x3C00, 0x4400, 0x0000, 0xFF00,
    };
    constexpr size_t kTable = sizeof table / sizeof table[0];
    if (b < kTable) return table[b];
    if (b < kTable + 10) return ascii(char('0' + (b - kTable)));
    // Letters and other characters, the find text's and the prompts' keys,
    // and C and G of a document with links or anchors.
    static const char chars[] = "FfRrPpYyNnEeLlIi ab.-+$x\x7f\x01\x0f\x03\x06\x1b\rCG";
    return ascii(chars[(b - kTable - 10) % (sizeof chars - 1)]);
}

// Checks after every key: the text rows were drawn (lineNo >= R), pos lies
// within the text, and nothing was written below the screen's rows or to
// the segment the display does not show.
class CheckingMachine : public TestMachine {
public:
    uint16_t textLength = 0; // as the record says
    void waitForInput() override {
        check();
        TestMachine::waitForInput();
    }
    // Nothing is recorded: the events come with every port read (the CGA
    // waits for retrace at every cell), and no check reads them.
    void observe(const PcEvent&) override {}
    void check() const {
        const ViewerState& s = viewerState;
        if (screenRows < 24 || screenRows > kVideoRows) std::abort();
        if (s.lineNo < screenRows - 2) std::abort();
        // A large record's text ends at its own length (textEnd).
        if (s.lastPos < 1 || s.lastPos >= (s.largeText ? s.textEnd : kTextSize)) std::abort();
        if (s.pos < 1 || s.pos > s.lastPos + 1) std::abort();
        if (!s.largeText && s.lineCount > 6998) std::abort();
        const uint8_t* shown = pcVideo(pcActiveSegment());
        size_t below = size_t(screenRows) * kScreenColumns * 2;
        if (!blank(shown + below, kVideoBytes - below)) std::abort();
        if (!blank(pcVideo(pcActiveSegment() == kMonoSegment ? kColourSegment : kMonoSegment), kVideoBytes))
            std::abort();
    }

};

// A machine for one input. All share one directory, emptied after each
// run (see runAndCheck): making and removing a directory for every input
// cost more than many a run.
inline CheckingMachine freshMachine() {
    static const CheckingMachine prototype;
    return prototype;
}

// The machine's settings from one byte: adapter, and with the next the rows.
inline void configure(CheckingMachine& m, uint8_t how, uint8_t rows) {
    static const PcAdapter adapters[] = {PcAdapter::VgaColour, PcAdapter::VgaColour, PcAdapter::VgaMono,
                                         PcAdapter::EgaColour, PcAdapter::EgaMono,   PcAdapter::Cga,
                                         PcAdapter::Mda,       PcAdapter::McgaColour};
    m.config = PcConfig{};
    m.config.adapter = adapters[how & 7];
    if (m.config.adapter == PcAdapter::Mda || m.config.adapter == PcAdapter::VgaMono) m.config.videoMode = 7;
    m.config.rows = uint8_t(24 + rows % 40);
    if (rows == 0xFF) m.config.rows = kVideoRows;
    static const char* arguments[] = {"", "", "", "", " 5", " 0", " 18", " 99"};
    m.commandLine = arguments[(how >> 3) & 7];
}

// Types the keys, each at its own wait, or with bit 7 of the byte after a
// 0xFE, a run of them typed ahead at once.
inline void typeKeys(CheckingMachine& m, const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; i++) {
        if (data[i] == 0xFE && i + 1 < n) {
            size_t run = 1 + data[i + 1] % 16;
            std::vector<uint16_t> ahead;
            for (size_t j = i + 2; j < n && ahead.size() < run; j++) ahead.push_back(keyOf(data[j]));
            m.typeAhead(ahead);
            i += 1 + ahead.size();
        } else {
            m.type(keyOf(data[i]));
        }
    }
}

inline void checkRun(CheckingMachine& m, RunResult r) {
    // A bad colour argument ends before anything is drawn; otherwise the
    // last screen holds the invariants too, and Esc or Ctrl-Break ended it.
    if (r.exitCode && *r.exitCode != 0 && *r.exitCode != 255) std::abort();
    if (!r.exitCode) m.check();
    // What a print job wrote goes, so that the next input finds what this one found.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(m.dir(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

inline void runAndCheck(CheckingMachine& m, const DocumentImage& record) { checkRun(m, m.run(record)); }
// The same with a large record's bytes.
inline void runAndCheck(CheckingMachine& m, const uint8_t* largeRecord, size_t size) {
    checkRun(m, m.runProcedure([largeRecord, size] { runLargeProgram(largeRecord, size); }));
}

} // namespace fuzzing
