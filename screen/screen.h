// The screen layer: display detection, attribute bytes, direct writes into
// video memory, the cursor, and the display steps at start and end.
#pragma once

#include <cstdint>

#include "document/pstring.h"
#include "document/viewer_state.h"

enum AdapterKind : uint8_t {
    NoDisplay = 0,
    Mda = 1,
    Cga = 2,
    McgaMono = 3,
    McgaColour = 4,
    EgaMono = 5,
    EgaColour = 6,
    VgaMono = 7,
    VgaColour = 8,
};

// What attribute bit 7 can be switched on: nothing (monochrome), the CGA's
// mode control register, or the EGA/VGA BIOS.
enum DisplayClass : uint8_t { MonoDisplay = 1, CgaDisplay = 2, EgaVgaDisplay = 3 };

// The CGA mode control register and its values for 80 x 25 text with
// attribute bit 7 as background intensity or as blink.
constexpr uint16_t kCgaModeControl = 0x3D8;
constexpr uint8_t kCgaModeIntensity = 0x09, kCgaModeBlink = 0x29;

struct ScreenVars {
    uint16_t videoSegment = 0xB800;
    bool snowCheck = false;
    uint8_t cursorStartLine = 6;
    uint8_t displayClass = 0;
    uint8_t screenRows = 25;
};
extern ScreenVars screenVars;
inline uint8_t& screenRows = screenVars.screenRows;
inline uint8_t& displayClass = screenVars.displayClass;

void initScreen();
void writeAt(uint8_t column, uint8_t row, uint8_t attr, const PString& s);
// The attribute video memory holds for the cell at (column, row).
uint8_t attrAt(uint8_t column, uint8_t row);
uint8_t makeAttr(uint8_t foreground, uint8_t background);
PString repeatChar(uint8_t ch, uint8_t n);
void cursorOn();
void cursorOff();
void setCursorShape(uint8_t start, uint8_t end);
uint8_t videoMode();
AdapterKind adapterKind();
bool colourCapable();
bool isEgaVga();
// Attribute bit 7 as background intensity (blink false) or as blink.
void selectBit7(uint8_t displayClass, bool blink);
void setIntensity(uint8_t displayClass);
void restoreBlink(uint8_t displayClass);
void setUpDisplay(ViewerState& s);
// When the display has changed size: screenRows is its new row count, the
// console's window the whole screen, and true.
bool takeScreenResize();
void restoreDisplay(ViewerState& s);
