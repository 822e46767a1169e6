// The screen a page shows from its first frame, before its own program has
// started: the document's first screen as its program draws it, drawn
// ahead by the first-screen program ravelin carries
// (platform/snapshot/first_screen.h),
// kept deflated in an element of its own, as the record is: a document
// that does not allow its text in a file has none of it in the page as
// plain text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ravelin/seven_bit.h"

// The template page's element for it, empty there.
constexpr const char* kPageScreenStart = "<script type=\"application/x-ravelin-screen\" id=\"ravelin-screen\">";
constexpr const char* kPageScreenEnd = "</script>";

// The first screen's cells as the page carries them, for the page's own
// script to draw as it draws every later screen: a flags byte
// (kFirstScreenBlink of platform/snapshot/first_screen.h), the 25 x 80
// character codes row by row, their 25 x 80 attributes, then, in UTF-8, for
// each code on the screen outside printable ASCII (0x20-0x7E), the code as
// the character of that number and the glyph the screen shows for it.
// `text` in `colours`, drawn by `firstScreenProgram` (ravelin's
// first-screen program) run with its record. Empty when the program cannot
// be run here or shows no screen of 25 rows; the page then has its program
// draw its first screen before its first frame.
std::string firstScreenCells(std::string_view firstScreenProgram, const std::string& text, const uint8_t colours[3]);

// The cells, deflated, as seven-bit text, into the template page's element
// for them; a page without one is left as it is.
void fillPageScreen(std::string& page, const std::string& cells);
