// The machine's output side: the screen, the scrolls, the bells and the text
// written before the screen began, as front ends read them.
#include "platform/machine.h"

PcScreen pcScreen() {
    PcScreen s;
    s.cells = pcVideo(pcActiveSegment());
    s.rows = pc.rows;
    s.blink = pcBlinkShown();
    s.cursorShown = pcCursorVisible();
    s.cursorRow = pc.cursorRow;
    s.cursorColumn = pc.cursorColumn;
    // The cell is 8 scan lines (14 on a monochrome page): a cursor from the
    // upper half down is a block, else an underline.
    int lines = pc.videoMode == 7 ? 14 : 8;
    s.cursorBlock = (pc.cursorStart & 0x1F) < lines / 2;
    return s;
}

PcScrolls pcTakeScrolls() {
    PcScrolls taken;
    if (!pc.scrollHintsLost) {
        taken.count = pc.scrollHintCount;
        for (size_t i = 0; i < taken.count; i++) taken.hints[i] = pc.scrollHints[i];
    }
    pc.scrollHintCount = 0;
    pc.scrollHintsLost = false;
    return taken;
}

bool pcTakeBell() {
    bool rang = pc.bells != pc.bellsTaken;
    pc.bellsTaken = pc.bells;
    return rang;
}

int pcEarlyTextLength(int row) {
    if (row < 0 || row > pc.cursorRow) return -1;
    const uint8_t* mem = pcVideo(pcActiveSegment());
    int end = row < pc.cursorRow ? kScreenColumns : pc.cursorColumn;
    while (end > 0 && (mem[(row * kScreenColumns + end - 1) * 2] == ' ' || mem[(row * kScreenColumns + end - 1) * 2] == 0))
        end--;
    return end;
}
