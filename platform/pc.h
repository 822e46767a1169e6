// The stand-in PC as the system's code sees it: the BIOS and DOS services it
// calls with register values, the adapter ports, video memory and the exit.
// The machine behind them (its state record, its set-up and the front end
// it answers to) is in platform/machine.h, for front ends and tests only.
#pragma once

#include <cstddef>
#include <cstdint>

// x86 general registers as the BIOS services see them.
struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    bool zf = false;
    uint8_t al() const { return uint8_t(ax); }
    uint8_t ah() const { return uint8_t(ax >> 8); }
    uint8_t bl() const { return uint8_t(bx); }
    uint8_t bh() const { return uint8_t(bx >> 8); }
    uint8_t cl() const { return uint8_t(cx); }
    uint8_t ch() const { return uint8_t(cx >> 8); }
    uint8_t dl() const { return uint8_t(dx); }
    uint8_t dh() const { return uint8_t(dx >> 8); }
    void setAl(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
    void setAh(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
    void setBl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
    void setBh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
    void setDl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }
    void setDh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
};

// Video memory: each segment holds 0x8000 bytes, 204 rows of 80 cells.
constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColourSegment = 0xB800;
constexpr size_t kVideoBytes = 0x8000;
constexpr uint8_t kVideoRows = 204;
constexpr uint8_t kScreenColumns = 80;

// The PC keyboard. A BIOS key word is the key's scan code * 256 + its
// character; an extended key (F1, the arrows, Alt-digits) has character 0
// and is known by its scan code alone.
namespace scan {
constexpr uint8_t Esc = 0x01, Backspace = 0x0E, Tab = 0x0F, Enter = 0x1C, Space = 0x39;
constexpr uint8_t F1 = 0x3B, Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Right = 0x4D;
constexpr uint8_t End = 0x4F, Down = 0x50, PgDn = 0x51, Ins = 0x52, Del = 0x53;
constexpr uint8_t ShiftF3 = 0x56, ShiftF5 = 0x58, CtrlF10 = 0x67, AltF1 = 0x68, AltF2 = 0x69;
constexpr uint8_t AltF8 = 0x6F, AltF9 = 0x70, AltF10 = 0x71, CtrlEnd = 0x75, CtrlPgDn = 0x76;
constexpr uint8_t CtrlHome = 0x77, Alt1 = 0x78, Alt4 = 0x7B, Alt9 = 0x80, Alt0 = 0x81, CtrlPgUp = 0x84;
constexpr uint8_t altDigit(int digit) { return uint8_t(digit == 0 ? Alt0 : Alt1 + digit - 1); }
} // namespace scan

// The characters of the keys that have one besides the printable ones.
namespace keyChar {
constexpr uint8_t Backspace = 8, Tab = 9, Enter = 13, Esc = 27, Space = 32;
} // namespace keyChar

constexpr uint16_t keyWord(uint8_t scanCode, uint8_t ch) { return uint16_t(scanCode << 8 | ch); }

// Key words of the PC keyboard.
namespace keys {
constexpr uint16_t Esc = keyWord(scan::Esc, keyChar::Esc), Enter = keyWord(scan::Enter, keyChar::Enter);
constexpr uint16_t Space = keyWord(scan::Space, keyChar::Space);
constexpr uint16_t Backspace = keyWord(scan::Backspace, keyChar::Backspace);
constexpr uint16_t TabKey = keyWord(scan::Tab, keyChar::Tab);
constexpr uint16_t F1 = keyWord(scan::F1, 0), Up = keyWord(scan::Up, 0), Down = keyWord(scan::Down, 0);
constexpr uint16_t Left = keyWord(scan::Left, 0), Right = keyWord(scan::Right, 0);
constexpr uint16_t PgUp = keyWord(scan::PgUp, 0), PgDn = keyWord(scan::PgDn, 0);
constexpr uint16_t Home = keyWord(scan::Home, 0), End = keyWord(scan::End, 0);
constexpr uint16_t Ins = keyWord(scan::Ins, 0), Del = keyWord(scan::Del, 0);
constexpr uint16_t CtrlPgUp = keyWord(scan::CtrlPgUp, 0), CtrlPgDn = keyWord(scan::CtrlPgDn, 0);
constexpr uint16_t CtrlHome = keyWord(scan::CtrlHome, 0), CtrlEnd = keyWord(scan::CtrlEnd, 0);
constexpr uint16_t CtrlF10 = keyWord(scan::CtrlF10, 0), AltF1 = keyWord(scan::AltF1, 0);
constexpr uint16_t AltF2 = keyWord(scan::AltF2, 0), AltF8 = keyWord(scan::AltF8, 0);
constexpr uint16_t AltF9 = keyWord(scan::AltF9, 0), AltF10 = keyWord(scan::AltF10, 0);
constexpr uint16_t ShiftF3 = keyWord(scan::ShiftF3, 0), ShiftF5 = keyWord(scan::ShiftF5, 0);
constexpr uint16_t alt(int digit) { return keyWord(scan::altDigit(digit), 0); }
} // namespace keys

// The services the system's code calls.
uint8_t* pcVideo(uint16_t segment); // video memory: 0x8000 bytes, or null
void int10(Regs& r);     // video BIOS
uint16_t int11();        // equipment word
void int16(Regs& r);     // keyboard BIOS: AH=0 read key word, AH=1 check
void int28();            // DOS idle
uint8_t portIn(uint16_t port);
void portOut(uint16_t port, uint8_t value);
void disableInterrupts();
void enableInterrupts();
void pcDelay(uint32_t ms);
uint8_t pcBiosDataByte(uint16_t offset); // BIOS data area, segment 0x40
bool pcTakeBreak();      // true once after Ctrl-Break was pressed
// The display's rows after it changed size (a window made taller or shorter),
// once: from then on the BIOS answers with them. 0 when it has not changed.
// The program takes them when it can lay its screen out again.
uint8_t pcTakeResize();
void pcDiscardKeys();
const char* pcCommandTail();
[[noreturn]] void pcExit(int code);

// BIOS printer service: AH=2 reads the status of printer DX into AH; AH=0
// prints the character in AL and AH=1 initialises, both answering the status.
void int17(Regs& r);

// DOS file and device services (int 0x21 AH=0x3D, 0x3C, 0x40, 0x3E, and
// AX=0x4400 for the device bit). Each answers a DOS error code, 0 for none.
// "LPT1" and "PRN" (either case, with or without a colon) are the printer.
constexpr uint16_t kDosFileNotFound = 2, kDosPathNotFound = 3, kDosTooManyFiles = 4,
                   kDosAccessDenied = 5, kDosInvalidHandle = 6, kDosWriteFault = 29;
uint16_t dosOpen(const char* name, uint16_t& handle);   // for reading
uint16_t dosCreate(const char* name, uint16_t& handle); // for writing, emptied or made
// A full disk is no error: fewer bytes are written than asked, as DOS does.
uint16_t dosWrite(uint16_t handle, const uint8_t* bytes, uint16_t count, uint16_t& written);
uint16_t dosClose(uint16_t handle);
bool dosIsDevice(uint16_t handle);

// The runtime's text files over the DOS services: a file variable with its
// own 128-byte buffer. Writes to a disk file collect in the buffer and go out
// when it is full, at a flush and at close; writes to a character device go
// out at the end of every write operation. Every failure is kept as the I/O
// status until ioResult takes it. Each operation is a service of the machine.
constexpr uint16_t kTextBufferSize = 128;

// I/O status codes besides the DOS error codes.
constexpr uint16_t kDiskWriteError = 101, kFileNotOpen = 103, kNotOpenForOutput = 105;

enum class TextMode : uint8_t { Closed, Input, Output };

struct TextFile {
    char name[256] = {};
    TextMode mode = TextMode::Closed;
    uint16_t handle = 0;
    bool device = false;
    uint16_t count = 0; // bytes waiting in buffer
    uint8_t buffer[kTextBufferSize] = {};
};

void assignText(TextFile& f, const uint8_t* name, uint8_t length);
void resetText(TextFile& f);   // open for reading
void rewriteText(TextFile& f); // create for writing: an existing file is emptied
// One write operation of n bytes.
void writeText(TextFile& f, const uint8_t* bytes, uint16_t n);
void flushText(TextFile& f);
void closeText(TextFile& f);
// The I/O status of the last failed operation, 0 for none; taking it clears it.
uint16_t ioResult();
