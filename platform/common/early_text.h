// The text a program wrote before its screen began (the colour argument's
// message), as a front end writes it at its own cursor when the program ends
// without having shown its screen: each code through `glyph`, the rows
// joined by `lineEnd`.
#pragma once

#include "platform/machine.h"

template <class Text, class Glyph>
Text earlyText(Glyph glyph, const typename Text::value_type* lineEnd) {
    PcScreen screen = pcScreen();
    Text text;
    for (int row = 0, length; (length = pcEarlyTextLength(row)) >= 0; row++) {
        if (row > 0) text += lineEnd;
        for (int c = 0; c < length; c++) text += glyph(screen.cells[(row * kScreenColumns + c) * 2]);
    }
    return text;
}
