// Links: a hidden LinkMark followed by the number of the line it leads to.
// The digit keys pick a menu item on the page, Alt-1..Alt-9 follow the
// recorded links from anywhere, and Alt-0 brings the main menu back.
#pragma once

#include <cstdint>

#include "document/pstring.h"
#include "document/viewer_state.h"

// True when the document has recorded links (the help window asks too).
bool linksPresent();
// Follows the link whose LinkMark stands at markerPos: its target line
// becomes the top text row, or the bell and "Invalid line number".
void followLink(ViewerState& s, TextPosition markerPos);
// Puts the line whose decimal number is `number` on the top text row and
// remembers the page left; the bell and "Invalid line number" when it is
// empty, holds any other character, or is no line of the document.
void goToLine(ViewerState& s, const PString& number);
// Marks the words of the link at `mark` for the highlight (litFrom, litTo):
// the words in the style pair after its number, or without one the rest of
// its line up to a style code or another link.
void litLinkWords(ViewerState& s, TextPosition mark);
// Digit key '1'..'9': follows the link right after that digit on the page.
void menuPick(ViewerState& s, uint8_t digit);
// Alt-n: n = 1..9 follows the n-th recorded link, n = 0 shows the main menu.
void mainMenuPick(ViewerState& s, uint8_t n);
