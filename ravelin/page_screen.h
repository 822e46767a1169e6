// The screen a page shows from its first frame, before its own program has
// started: the document's first screen as its program draws it, drawn
// ahead by the first-screen program ravelin carries
// (platform/snapshot/first_screen.h),
// written as the page draws its rows, and kept in base64 in an element of
// its own, as the record is: a document that does not allow its text in a
// file has none of it in the page as plain text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The template page's element for it, empty there.
constexpr const char* kPageScreenStart = "<script type=\"application/x-ravelin-screen\" id=\"ravelin-screen\">";
constexpr const char* kPageScreenEnd = "</script>";

// The first screen of `text` in `colours`, drawn by `firstScreenProgram`
// (ravelin's first-screen program) run with its record: each row a div of class "row", each run of one
// attribute a span of the page's classes for it ("f14 b1", " k" when it
// blinks). Empty when the program cannot be run here or shows no screen of
// 25 rows; the page then draws its first screen itself.
std::string firstScreenRows(std::string_view firstScreenProgram, const std::string& text, const uint8_t colours[3]);

// The rows, in base64, into the template page's element for them; a page
// without one is left as it is.
void fillPageScreen(std::string& page, const std::string& rows);
