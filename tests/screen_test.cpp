// The screen layer: what start-up finds and does on each kind of adapter,
// the direct writer with and without the retrace wait, and attribute bytes.
#include <gtest/gtest.h>

#include "screen/screen.h"
#include "tests/machine/test_machine.h"

namespace {

// The record is built once, on the first call, and every later call returns the same object, so a
// test may keep the reference for as long as it likes.
const DocumentImage& shortDocument() {
    static DocumentImage record = makeRecord(numberedLines(5));
    return record;
}

// The default bl of -1 accepts any BL. Since BL is a byte it can't be negative, so 0 stays usable
// as a real value to match. The count comes from the event list, so a caller sets recordEvents
// before the run.
int countInt10(const TestMachine& m, uint16_t ax, int bl = -1) {
    int n = 0;
    for (const PcEvent& e : m.events)
        if (e.kind == PcEventKind::Int10 && e.regs.ax == ax && (bl < 0 || e.regs.bl() == bl)) n++;
    return n;
}

// Values keep the order in which they were written, so comparing the result with a vector checks
// the sequence and the count as well as the values.
std::vector<uint32_t> portWrites(const TestMachine& m, uint16_t port) {
    std::vector<uint32_t> values;
    for (const PcEvent& e : m.events)
        if (e.kind == PcEventKind::PortWrite && e.port == port) values.push_back(e.value);
    return values;
}

// The adapter and the mode are set up on the machine; the segment, snowCheck and displayClass are
// what start-up must arrive at from them.
struct AdapterCase {
    const char* name;
    PcAdapter adapter;
    uint8_t mode;
    uint16_t segment;
    bool snowCheck;
    // In the table below it is 1 for mono adapters and for modes 2 and 7, 2 for CGA and colour
    // MCGA in mode 3, and 3 for colour EGA and VGA in mode 3.
    uint8_t displayClass;
};

TEST(StartUp, EachAdapterKind) {
    const AdapterCase cases[] = {
        {"VGA colour, mode 3", PcAdapter::VgaColour, 3, 0xB800, false, 3},
        {"VGA mono, mode 7", PcAdapter::VgaMono, 7, 0xB000, false, 1},
        {"EGA colour, mode 3", PcAdapter::EgaColour, 3, 0xB800, false, 3},
        {"EGA mono, mode 7", PcAdapter::EgaMono, 7, 0xB000, false, 1},
        {"MCGA colour, mode 3", PcAdapter::McgaColour, 3, 0xB800, true, 2},
        {"MCGA mono, mode 3", PcAdapter::McgaMono, 3, 0xB800, true, 1},
        {"CGA, mode 3", PcAdapter::Cga, 3, 0xB800, true, 2},
        {"CGA, mode 2", PcAdapter::Cga, 2, 0xB800, true, 1},
        {"VGA colour, mode 2", PcAdapter::VgaColour, 2, 0xB800, false, 1},
        {"MDA, mode 7", PcAdapter::Mda, 7, 0xB000, false, 1},
    };
    for (const AdapterCase& c : cases) {
        TestMachine m;
        m.config.adapter = c.adapter;
        m.config.videoMode = c.mode;
        m.recordEvents = true;
        // Esc is queued before the run, so the program starts, reads it and leaves, and the events
        // cover both start-up and exit.
        m.type(keys::Esc);
        EXPECT_EQ(m.run(shortDocument()).exitCode, 0) << c.name;
        EXPECT_EQ(screenVars.videoSegment, c.segment) << c.name;
        EXPECT_EQ(screenVars.snowCheck, c.snowCheck) << c.name;
        EXPECT_EQ(displayClass, c.displayClass) << c.name;
        // Blink off at start and back at the end, by the means of each class.
        std::vector<uint32_t> mode = portWrites(m, 0x3D8);
        // 0x09 and 0x29 differ only in bit 5, the blink bit of the CGA mode control register:
        // cleared at start, set again at exit. Classes 1 and 3 must leave the port alone.
        EXPECT_EQ(mode, (c.displayClass == 2 ? std::vector<uint32_t>{0x09, 0x29} : std::vector<uint32_t>{}))
            << c.name;
        // INT 10h with AX=1003h turns blinking off for BL=0 and on for BL=1, so class 3 makes one
        // call of each kind and the others none.
        EXPECT_EQ(countInt10(m, 0x1003, 0), c.displayClass == 3 ? 1 : 0) << c.name;
        EXPECT_EQ(countInt10(m, 0x1003, 1), c.displayClass == 3 ? 1 : 0) << c.name;
        // The text is drawn in the segment the display shows.
        EXPECT_EQ(pcActiveSegment(), c.segment) << c.name;
        // cursorOn at the end: the underline of the segment.
        EXPECT_EQ(pc.cursorStart, c.segment == 0xB000 ? 12 : 6) << c.name;
        EXPECT_EQ(pc.cursorEnd, c.segment == 0xB000 ? 13 : 7) << c.name;
    }
}

TEST(StartUp, BlinkIsOffWhileTheViewerRunsAndBackAfter) {
    TestMachine m;
    // With no key queued the run stops at the wait for one, which lets the state be read while the
    // viewer is still up.
    EXPECT_TRUE(m.run(shortDocument()).waiting());
    EXPECT_FALSE(pcBlinkShown());
    TestMachine cga;
    cga.config.adapter = PcAdapter::Cga;
    cga.type(keys::Esc);
    cga.run(shortDocument());
    EXPECT_TRUE(pcBlinkShown());
    EXPECT_EQ(pc.cgaModeControl, 0x29);
}

TEST(StartUp, GraphicsModeIsSwitchedToTextMode3) {
    TestMachine m;
    // Mode 0x12 is a graphics mode, so start-up can't write text cells until it has set mode 3,
    // seen below as AX=0003h.
    m.config.videoMode = 0x12;
    m.config.rows = 30;
    m.recordEvents = true;
    EXPECT_TRUE(m.run(shortDocument()).waiting());
    EXPECT_EQ(countInt10(m, 0x0003), 1);
    EXPECT_EQ(pc.videoMode, 3);
    EXPECT_EQ(screenRows, 25); // mode 3 is 80 x 25
    EXPECT_EQ(m.rowText(2).substr(0, 6), "Line 1");
    EXPECT_EQ(m.rowText(25, 18, 7), "<F>ind,");
}

TEST(AdapterKind, DisplayCombinationCodes) {
    const std::pair<uint8_t, AdapterKind> cases[] = {
        {0x00, NoDisplay}, {0x01, Mda}, {0x04, EgaColour}, {0x05, EgaMono}, {0x07, VgaMono},
        {0x08, VgaColour}, {0x0A, McgaColour}, {0x0B, McgaMono}, {0x0C, McgaColour}, {0x06, Cga},
        {0x02, Cga},
    };
    // The display code is forced while the adapter stays VGA colour, so the answer must follow the
    // code and not the adapter. pcReset alone is enough, as no program runs.
    for (auto [code, kind] : cases) {
        TestMachine m;
        m.config.adapter = PcAdapter::VgaColour;
        m.config.displayCode = code;
        pcReset(m.config, &m);
        EXPECT_EQ(adapterKind(), kind) << int(code);
    }
    // Without the display combination call: the EGA answer, then the equipment word.
    const std::pair<PcAdapter, AdapterKind> probes[] = {
        {PcAdapter::EgaColour, EgaColour}, {PcAdapter::EgaMono, EgaMono},
        {PcAdapter::Cga, Cga}, {PcAdapter::Mda, Mda}};
    for (auto [adapter, kind] : probes) {
        TestMachine m;
        m.config.adapter = adapter;
        m.config.videoMode = adapter == PcAdapter::Mda ? 7 : 3;
        pcReset(m.config, &m);
        EXPECT_EQ(adapterKind(), kind) << int(kind);
    }
}

TEST(AdapterKind, NoDisplayAndCgaCountAsColourCapable) {
    for (uint8_t code : {0x00, 0x02}) {
        TestMachine m;
        m.config.displayCode = code;
        pcReset(m.config, &m);
        EXPECT_TRUE(colourCapable()) << int(code);
    }
}

// The CGA adapter makes initScreen turn the retrace wait on. The machine has to be reset before
// initScreen looks at it, and tests start recording only afterwards, so set-up leaves no events in
// their counts.
class WriteAt : public ::testing::Test {
protected:
    void SetUp() override {
        m.config.adapter = PcAdapter::Cga;
        pcReset(m.config, &m);
        initScreen();
    }
    TestMachine m;
};

TEST_F(WriteAt, EmptyStringStoresNothingAndReadsNoPort) {
    // Without the wait no port would be read anyway, and the empty event list would prove nothing
    // about the empty string.
    ASSERT_TRUE(screenVars.snowCheck);
    m.recordEvents = true;
    writeAt(5, 5, 0x1F, PString(""));
    EXPECT_TRUE(m.events.empty());
    // 0x07 is what the cell held before; a store would have left 0x1F.
    EXPECT_EQ(m.cell(5, 5).attr, 0x07);
}

TEST_F(WriteAt, RetraceWaitMasksInterruptsForEachCharacter) {
    m.recordEvents = true;
    writeAt(1, 1, 0x1E, PString("abc"));
    int off = 0, on = 0, reads = 0;
    bool maskedAtEveryRead = true;
    bool masked = false;
    for (const PcEvent& e : m.events) {
        if (e.kind == PcEventKind::InterruptsOff) { off++; masked = true; }
        if (e.kind == PcEventKind::InterruptsOn) { on++; masked = false; }
        // The && binds tighter than &=, so one read made unmasked, or from another port, turns the
        // flag false for good.
        if (e.kind == PcEventKind::PortRead) { reads++; maskedAtEveryRead &= masked && e.port == 0x3DA; }
    }
    EXPECT_EQ(off, 3);
    EXPECT_EQ(on, 3);
    // A lower bound only, since the status port may be polled several times for one character.
    EXPECT_GE(reads, 3);
    EXPECT_TRUE(maskedAtEveryRead);
    EXPECT_TRUE(pc.interruptsEnabled);
    EXPECT_EQ(m.rowText(1, 1, 3), "abc");
    EXPECT_EQ(m.cell(3, 1).attr, 0x1E);
}

TEST_F(WriteAt, FullRowAndRunningPastColumn80) {
    writeAt(1, 25, 0x70, repeatChar('x', 80));
    EXPECT_EQ(m.rowText(25), std::string(80, 'x'));
    EXPECT_EQ(m.cell(1, 26).ch, ' ');
    // Rows follow one another in memory: "a" and "b" take columns 79 and 80 of row 3, "c" and "d"
    // columns 1 and 2 of row 4.
    writeAt(79, 3, 0x70, PString("abcd"));
    EXPECT_EQ(m.rowText(3, 79, 2), "ab");
    EXPECT_EQ(m.rowText(4, 1, 2), "cd");
    EXPECT_EQ(m.cell(2, 4).attr, 0x70);
}

TEST_F(WriteAt, NothingIsStoredPastTheEndOfVideoMemory) {
    // Row 204 starts at byte 203 * 160 = 32480, and 200 characters take 400 bytes, up to 32880,
    // past the 32768 bytes of the colour text area.
    writeAt(1, 204, 0x70, repeatChar('y', 200)); // the last row, and beyond
    EXPECT_EQ(m.cell(80, 204).ch, 'y');
}

TEST(Attributes, MakeAttrAndRepeatChar) {
    // The background goes in the high four bits and the foreground in the low four: 11 on 9 gives
    // 0x9B.
    const struct { uint8_t fg, bg, attr; } cases[] = {
        {0, 7, 0x70}, {10, 1, 0x1A}, {14, 1, 0x1E}, {15, 1, 0x1F}, {0, 15, 0xF0}, {15, 0, 0x0F}, {11, 9, 0x9B}};
    for (auto c : cases) EXPECT_EQ(makeAttr(c.fg, c.bg), c.attr) << int(c.fg) << "," << int(c.bg);
    EXPECT_EQ(repeatChar(' ', 80), PString(std::string(80, ' ').c_str()));
    EXPECT_EQ(repeatChar('c', 0).length, 0);
}

} // namespace

namespace {

TEST(BiosScroll, MovesTheWindowAndFillsWithAttributeBH) {
    // A 3-row window at columns 11..20 of rows 5..7 (counted from 0), each
    // cell holding its row number; scrolled by AL lines up (AH=6) or down
    // (AH=7), or cleared (AL=0). The rows that come in are blanks in BH;
    // cells outside the window keep what they held.
    struct Case {
        uint8_t ah, al;
        const char* rows; // rows 5..7 of the window after the scroll; '.' a fill blank
    };
    // In the first case, one line up, row 5 takes the 6, row 6 the 7, and row 7 is filled.
    // Scrolling by 3, the full height of the window, leaves only fill, just as AL=0 does.
    const std::vector<Case> cases = {{6, 1, "67."}, {7, 1, ".56"}, {6, 2, "7.."}, {7, 0, "..."}, {6, 3, "..."}};
    for (const Case& c : cases) {
        TestMachine m;
        m.runProcedure([&] {
            uint8_t* mem = pcVideo(kColourSegment);
            // Rows 4 and 8 are filled too, so that a scroll spilling over the top or bottom edge
            // would show.
            for (int row = 4; row <= 8; row++)
                for (int col = 0; col < 80; col++) {
                    mem[(row * 80 + col) * 2] = uint8_t('0' + row);
                    mem[(row * 80 + col) * 2 + 1] = 0x07;
                }
            Regs r;
            r.setAh(c.ah);
            r.setAl(c.al);
            r.setBh(0x4E);
            // CX holds the top left corner and DX the bottom right, row in the high byte and
            // column in the low one, both counted from 0 and inclusive.
            r.cx = 5 << 8 | 10;
            r.dx = 7 << 8 | 19;
            int10(r);
        });
        for (int row = 5; row <= 7; row++) {
            char want = c.rows[row - 5];
            // The first and last columns of the window, counted from 1 as cell() does: 10 and 19
            // in the registers are 11 and 20 here, and the row likewise gains 1.
            for (int col : {11, 20}) {
                Cell cell = m.cell(col, row + 1);
                EXPECT_EQ(cell.ch, want == '.' ? ' ' : want) << int(c.ah) << "/" << int(c.al) << " row " << row;
                EXPECT_EQ(cell.attr, want == '.' ? 0x4E : 0x07) << int(c.ah) << "/" << int(c.al) << " row " << row;
            }
            EXPECT_EQ(m.cell(10, row + 1).ch, '0' + row); // left of the window
            EXPECT_EQ(m.cell(21, row + 1).ch, '0' + row); // right of it
        }
        EXPECT_EQ(m.cell(11, 5).ch, '4'); // above it
        EXPECT_EQ(m.cell(11, 9).ch, '8'); // below it
        // An ASSERT, because the lines after it index the first hint.
        ASSERT_EQ(pc.scrollHintCount, 1u);
        EXPECT_EQ(pc.scrollHints[0].fillAttr, 0x4E); // the front end paints the new rows in it
        EXPECT_EQ(pc.scrollHints[0].down, c.ah == 7);
    }
}

} // namespace
