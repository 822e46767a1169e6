#include "viewer/status_line.h"

#include "document/line_index.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/screen.h"

namespace {

// The columns the line number takes: 4, as the standard bar leaves them
// (76 to 79), or in a large record as many as its last number needs.
uint8_t numberWidth(const ViewerState& s) {
    uint8_t width = 4;
    if (s.largeText)
        for (LineNumber n = s.lineCount + screenRows; n >= 10000; n /= 10) width++;
    return width;
}

} // namespace

void showKeyBar(ViewerState& s) {
    // A line number wider than the standard bar leaves (up to 8 columns, 72
    // to 79) gets a shorter bar, which ends at column 70. 0x18 and 0x19 are
    // the arrows.
    writeAt(1, screenRows, barAttr,
            PString(numberWidth(s) > 4 ? "                 <F>ind, <R>epeat, F1:Help,\x18/\x19,PgUp/Dn,Hm/End,Esc:quit         "
                                : "                 <F>ind, <R>epeat, F1: Help, \x18/\x19,PgUp/Dn,Hm/End, Esc: quit L:  "));
    if (printAllowed || fileAllowed) writeAt(9, screenRows, barAttr, PString("<P>rint, "));
}

void showStatus(ViewerState& s) {
    uint8_t saved = curAttr;
    curAttr = barAttr;
    writeAt(1, screenRows, curAttr, PString(s.lineNo >= s.lineCount ? " End   " : " More.."));
    const uint8_t width = numberWidth(s);
    gotoXY(uint8_t(80 - width), screenRows);
    writeNumber(int32_t(s.lineNo), width);
    writeAt(80, screenRows, curAttr, PString(" "));
    curAttr = saved;
}

void showMessage(ViewerState& s, const PString& message) {
    PString shown = message;
    shown.append(' ');
    writeAt(1, screenRows, kMessageAttr, shown);
    delay(kMessageMs);
    showKeyBar(s);
}
