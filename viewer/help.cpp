// The help window is drawn straight over the page at fixed rows and columns
// and saves nothing: when it closes, the page is drawn again from the text.
#include "viewer/help.h"

#include "document/line_index.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "viewer/page.h"

namespace {

constexpr uint8_t kShade = 178; // the dark shade block
constexpr uint8_t kLeft = 15, kTop = 3, kBottom = 22, kWidth = 50;

// The maker's postal address, the second credit line.
const char* const kAddressLine = "117 Saltmarsh Road, Penwold, PW4 8LR";

void put(uint8_t column, uint8_t row, uint8_t attr, const char* text) { writeAt(column, row, attr, PString(text)); }

} // namespace

void showHelp(ViewerState& s) {
    const uint8_t helpBack = colourCapable() ? 1 : 0;
    const uint8_t window = makeAttr(15, helpBack);
    const uint8_t heading = makeAttr(14, helpBack);
    const uint8_t shadow = makeAttr(0, 7);

    for (uint8_t row = kTop; row <= kBottom; row++) writeAt(kLeft, row, window, repeatChar(' ', kWidth));
    for (uint8_t row = kTop + 1; row <= kBottom; row++) writeAt(kLeft - 1, row, shadow, repeatChar(kShade, 1));
    writeAt(kLeft - 1, kBottom + 1, shadow, repeatChar(kShade, kWidth));

    put(36, 4, heading, "- Help -");
    put(19, 5, heading, "This program was created with Ravelin v5.2");
    put(22, 6, heading, kAddressLine);

    PString printLine("<P>rint : ");
    printLine.append(PString("to send text to printer"));
    if (fileAllowed) printLine.append(PString(" OR file"));
    writeAt(20, 8, window, printLine);
    put(20, 10, window, "<F>ind  : find text within the document");
    put(20, 12, window, "<R>epeat: repeat last find operation");
    if (linkCount > 0) {
        put(20, 14, window, "Alt-0   : move to main menu");
        put(20, 16, window, "Alt-1 .. Alt-9 : move directly to main");
        put(37, 17, window, "menu picks");
    } else {
        put(20, 14, window, "Home    : go to start of document");
        put(20, 16, window, "End     : go to end of document");
    }
    put(19, 19, window, "Colors: run program with parameter of 0..18");
    put(31, 20, window, "for different colors");
    put(26, 22, heading, "- Press any key to exit help -");

    // Any key closes the window; it and whatever was typed ahead are used up.
    // The poll does not spin: the machine takes a second empty check in a
    // row as a wait and sleeps until a key comes.
    while (!keyPressed()) {
    }
    while (keyPressed()) readKeyByte();

    // The same lines again: lineNo stands one text-row count past the line
    // above the top of the page.
    const uint16_t rows = uint16_t(screenRows - 2);
    s.lineNo = s.lineNo > rows ? s.lineNo - rows : 0;
    s.pos = lineStartOf(s, s.lineNo + 1);
    drawPage(s);
}
