// The stand-in PC's machine: one state record for the video BIOS, the
// equipment word, the adapter ports, video memory, the keyboard queue, the
// Ctrl-Break flag, the command line, the DOS handles and the
// program exit; the configuration a front end picks; and the front end
// itself, the host the machine calls for what it cannot do alone. Front ends
// and tests include this; the system's code sees only platform/pc.h.
#pragma once

#include "platform/pc.h"

constexpr size_t kDosHandles = 8;
constexpr uint16_t kFirstDosHandle = 5; // 0..4 are the standard handles

// One open DOS handle: a host file descriptor, and for "LPT1" the command
// that reads the pipe.
struct DosHandle {
    int fd = -1;
    bool device = false;   // a character device: every write goes out at once
    bool printer = false;  // opened as "LPT1"
    int commandPid = -1;   // the printer's piped command
    bool broken = false;   // a write failed: the destination takes nothing more
};

// What the machine answers as. Each kind fixes which BIOS probes answer.
enum class PcAdapter : uint8_t {
    VgaColour,   // AX=0x1A00 answers, display code 8
    VgaMono,     // display code 7
    McgaColour,  // display code 0x0A or 0x0C
    McgaMono,    // display code 0x0B
    EgaColour,   // no 0x1A00; AH=0x12 answers BH=0
    EgaMono,     // no 0x1A00; AH=0x12 answers BH=1
    Cga,         // no probe answers; equipment word: 80 x 25 colour
    Mda,         // no probe answers; equipment word: monochrome, mode 7
};

// Faults the DOS file services inject, for tests, in the manner of a test
// file system: counted from the machine's reset, all off by default.
struct DosFaults {
    uint32_t failOpen = 0;         // the Nth open or create (from 1) fails with openError
    uint16_t openError = 5;        // access denied
    uint32_t failWrite = 0;        // the Nth write to a file or the printer fails (a write fault)
    bool failWritesAfter = false;  // ... and so does every write after it
    uint32_t diskRoom = UINT32_MAX;// bytes the disk takes in all; a write beyond it is short
};

struct PcConfig {
    PcAdapter adapter = PcAdapter::VgaColour;
    uint8_t videoMode = 3;   // BIOS video mode at start-up
    uint8_t rows = 25;       // rows of the text screen, 24 up
    int displayCode = -1;    // -1: the adapter's usual display code
    uint8_t startAttr = 0x07;     // attribute under the cursor at start
    uint8_t startCursorRow = 0;   // cursor at start, counted from 0
    uint8_t startCursorColumn = 0;
    const char* commandTail = ""; // the command tail, as DOS passes it

    // "LPT1": a path (a printer device, or a file each job appends to) or
    // "|command" (each job piped to the command through sh -c). Null: the
    // RAVELIN_LPT1 environment variable, and when that is unset or empty the
    // first writable of /dev/usb/lp0 and /dev/lp0, else "|lp -o raw" when lp
    // is on the PATH, else no printer.
    const char* printer = nullptr;
    int printerStatus = -1;          // 0..255: int 0x17 answers this byte whatever the destination
    uint32_t printerTimeoutMs = 10000; // a destination that takes no bytes for this long has failed
    const char* fileRoot = "";       // relative file names are taken from here; "" the current directory
    DosFaults faults{};
};

constexpr size_t kKeyQueueSize = 64;
constexpr size_t kScrollHints = 16;
constexpr size_t kCommandTailSize = 128;

// A BIOS scroll of a window (AH=6 up, AH=7 down), kept for the front end so
// that it can move rows it already shows instead of sending them again.
struct ScrollHint {
    uint8_t top, left, bottom, right; // rows and columns from 0, inclusive
    bool down;
    uint8_t lines;
    uint8_t fillAttr;
};

// Events a front end may watch; the terminal ignores them, tests record them.
enum class PcEventKind : uint8_t {
    Int10,      // regs as passed in
    PortRead,   // port, value read
    PortWrite,  // port, value written
    InterruptsOff,
    InterruptsOn,
    Delay,      // value = milliseconds
    Bell,
    Idle,       // int 0x28
    Int17,      // regs as passed in
    PrinterWrite, // value = bytes passed to "LPT1" in one write operation
    FileWrite,    // value = bytes passed to a file in one write operation
};

struct PcEvent {
    PcEventKind kind;
    uint16_t port = 0;
    uint32_t value = 0;
    Regs regs{};
};

// A front end: what the machine cannot do by itself.
class PcHost {
public:
    virtual ~PcHost() = default;
    // The program waits for a key and none is queued: show the screen and
    // block until input arrives (or return at once to let the program poll).
    virtual void waitForInput() = 0;
    // The program looks for a key while it works and none is queued: take
    // what has been typed, without waiting.
    virtual void pollInput() {}
    // The program waits for a device (a busy printer): show the screen and
    // take what has been typed, without waiting.
    virtual void deviceWait() {}
    // The program delays: show the screen and let ms milliseconds pass.
    virtual void sleep(uint32_t ms) = 0;
    // The program ends with this exit code. Does not return.
    [[noreturn]] virtual void exit(int code) = 0;
    virtual void observe(const PcEvent&) {}
};

// The one state record of the machine.
struct Pc {
    PcConfig config{};
    PcHost* host = nullptr;

    // Video memory of both segments (kVideoBytes each), kept beside the
    // record in zero-filled storage: as members, their 64 KiB would sit in
    // the program file with the record's initial values.
    uint8_t* mono = nullptr;
    uint8_t* colour = nullptr;
    // The segments not yet blanked since the reset (bit 0 mono, bit 1
    // colour): each is blanked when first asked for, so that the one a
    // program never uses takes no memory.
    uint8_t videoToBlank = 0;

    // BIOS video state.
    uint8_t videoMode = 3;
    uint8_t rows = 25;            // BIOS data area 0x484 holds rows - 1
    uint8_t cursorRow = 0, cursorColumn = 0;
    uint8_t cursorStart = 6, cursorEnd = 7; // start bit 5 set: hidden
    bool blinkEnabled = true;     // EGA/VGA attribute bit 7 means blink
    uint8_t cgaModeControl = 0x29;// last write to port 0x3D8
    unsigned retraceCounter = 0;  // moves port 0x3DA through its states
    bool interruptsEnabled = true;
    unsigned bells = 0;           // bells rung since start
    unsigned bellsTaken = 0;      // of them, those a front end has taken

    ScrollHint scrollHints[kScrollHints];
    size_t scrollHintCount = 0;
    bool scrollHintsLost = false; // more scrolls than hints: repaint all

    // Keyboard queue of BIOS key words (scan code * 256 + character).
    uint16_t keys[kKeyQueueSize];
    size_t keyHead = 0, keyCount = 0;
    unsigned emptyKeyChecks = 0;  // empty AH=1 checks since the last service
    bool breakFlag = false;       // Ctrl-Break was pressed
    uint8_t newRows = 0;          // a size the display changed to, not yet taken; 0 none

    char commandTail[kCommandTailSize];

    // DOS file handles 5 and up; the printer's piped command, when one runs.
    DosHandle handles[kDosHandles];
    uint32_t dosOpens = 0, dosWrites = 0; // services counted for the faults
    uint32_t diskBytes = 0;               // bytes written to disk files
    uint16_t inOutResult = 0;     // the runtime's I/O status, taken by ioResult
};

extern Pc pc;

// Setting up and feeding the machine (front ends only).
// A machine as at power-on, answering to host, which is required.
void pcReset(const PcConfig& config, PcHost* host);
// Video memory blanked as a reset leaves it: blanks in 0x07.
void pcBlankVideo(uint8_t* mem);
bool pcPushKey(uint16_t keyWord);  // false when the queue is full
void pcPressBreak();
// While the program waits, a host asks whether it has input to take: a key
// queued, or Ctrl-Break pressed and not yet taken (pcBreakPending alone).
bool pcInputWaiting();
bool pcBreakPending();
// An open DOS handle (kFirstDosHandle up), or null: what the page's host
// looks at to hand a finished job to the reader.
const DosHandle* pcDosHandle(uint16_t handle);
// The display now has `rows` rows (24 up, capped at the video memory's): the
// program takes them at its next pcTakeResize. Until then the BIOS and the
// screen keep the rows the program laid out.
void pcDisplayResized(int rows);
bool pcBlinkShown();               // attribute bit 7 shows as blink
uint16_t pcActiveSegment();        // the segment the display shows
bool pcCursorVisible();
void dosCloseAll(); // every handle still open, as DOS does when a program ends

// The machine's output side: what a front end shows, read through these
// alone so that every front end shows the same screen the same way.

// The screen as the display shows it now.
struct PcScreen {
    const uint8_t* cells;  // rows x kScreenColumns cells: character, attribute
    uint8_t rows;
    bool blink;            // attribute bit 7 blinks (else a bright background)
    bool cursorShown;
    uint8_t cursorRow, cursorColumn;
    bool cursorBlock;      // a block, else an underline
};
PcScreen pcScreen();

// The window scrolls since the last call, oldest first, for a front end that
// moves rows it already shows; the call empties them. None when more came
// than are kept: then every row is to be compared.
struct PcScrolls {
    ScrollHint hints[kScrollHints];
    size_t count = 0;
};
PcScrolls pcTakeScrolls();

// Whether the bell rang since the last call; a burst rings once.
bool pcTakeBell();

// The text the program wrote before its screen began (a message of the
// command line's), for a front end to write at its own cursor: rows 0 up to
// the cursor's, the cells of pcScreen() from the row's start. The length of
// row `row`, trailing blanks left out, or -1 past the last row.
int pcEarlyTextLength(int row);
