// A document's first screen, drawn ahead of its page: a front end with no
// display, which runs the program on the machine a page sets up (VGA colour,
// 25 rows, no command line) up to its first wait for a key, writes what the
// screen shows then to standard output, and ends. Only the first-screen
// program that ravelin carries (program/first_screen_main.cpp) is built on
// it; ravelin runs that program when it writes a document's page, and the
// page shows that screen from its first frame, while its own program starts.
#pragma once

#include <cstdint>

// What it writes: these facts, then each row's 80 cells (character,
// attribute). A program that ends before it waits writes nothing and ends
// with a code other than 0.
struct FirstScreenFacts {
    char mark[4];  // "RFS1"
    uint8_t rows;
    uint8_t flags; // the kFirstScreen bits below
    uint8_t cursorRow, cursorColumn;
};
constexpr char kFirstScreenMark[4] = {'R', 'F', 'S', '1'};
constexpr uint8_t kFirstScreenBlink = 1;  // attribute bit 7 blinks (else a bright background)
constexpr uint8_t kFirstScreenCursor = 2; // the cursor is shown
constexpr uint8_t kFirstScreenBlock = 4;  // ... as a block, else an underline

[[noreturn]] void writeFirstScreen(void (*program)());
