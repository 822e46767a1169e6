// The text console: a window with a cursor, line insert and delete, text
// mode, delay, the keyboard, text output in the current attribute, and the
// standard Ctrl-Break handling. It runs on the PC's BIOS and video memory.
#pragma once

#include <cstdint>

#include "document/pstring.h"

struct ConsoleVars {
    uint8_t curAttr = 0x07;
    uint8_t windLeft = 0, windTop = 0;      // window corners, counted from 0
    uint8_t windRight = 79, windBottom = 24;
    uint8_t screenBottom = 24;             // full-screen window bottom, from 0
    uint16_t segment = 0xB800;             // where text output writes
    uint8_t pendingScan = 0;               // second byte of an extended key
};
extern ConsoleVars consoleVars;
inline uint8_t& curAttr = consoleVars.curAttr;

void consoleInit();

void setWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void gotoXY(uint8_t column, uint8_t row);
uint8_t whereX();
uint8_t whereY();
void insertLine();
void deleteLine();
void setTextMode(uint8_t mode);
uint8_t fullScreenBottom();
// When the display has changed size since the last call: its facts read
// again, the window the whole new screen, and true.
bool consoleResized();

void delay(uint16_t ms);
bool keyPressed();
uint8_t readKeyByte();

// Text output at the cursor, in curAttr.
void writeChar(uint8_t ch);
void writeText(const char* s);
void writeText(const PString& s);
void writeNumber(int32_t value, uint8_t width);
void writeLineEnd();
