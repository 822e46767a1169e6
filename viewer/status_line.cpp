#include "viewer/status_line.h"

#include "document/line_index.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/screen.h"

void showKeyBar(ViewerState& s) {
    // A large record's line number takes up to 8 columns (72 to 79): its
    // bar is shorter and ends at column 70. 0x18 and 0x19 are the arrows.
    writeAt(1, screenRows, barAttr,
            PString(s.largeText ? "                 <F>ind, <R>epeat, F1:Help,\x18/\x19,PgUp/Dn,Hm/End,Esc:quit         "
                                : "                 <F>ind, <R>epeat, F1: Help, \x18/\x19,PgUp/Dn,Hm/End, Esc: quit L:  "));
    if (printAllowed || fileAllowed) writeAt(9, screenRows, barAttr, PString("<P>rint, "));
}

void showStatus(ViewerState& s) {
    uint8_t saved = curAttr;
    curAttr = barAttr;
    writeAt(1, screenRows, curAttr, PString(s.lineNo >= s.lineCount ? " End   " : " More.."));
    uint8_t width = 4;
    if (s.largeText)
        for (LineNumber n = s.lineCount + screenRows; n >= 10000; n /= 10) width++;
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
