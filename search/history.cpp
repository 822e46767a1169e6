/*
 * Jumps and moves share one array of top lines, indexed by the page shown; a move stores the
 * current top line before redrawing from the neighbouring entry.
 */
#include "search/history.h"

#include <cstring>

#include "document/line_index.h"
#include "screen/screen.h"
#include "viewer/page.h"

HistoryVars historyVars;

namespace {
HistoryVars& h = historyVars;
} // namespace

LineNumber topLineShown(const ViewerState& s) {
    const LineNumber rows = LineNumber(screenRows - 2);
    return s.lineNo >= rows ? s.lineNo - rows + 1 : 1;
}

void showFromLine(ViewerState& s, LineNumber top) {
    s.lineNo = top - 1;
    s.pos = lineStartOf(s, top);
    drawPage(s);
}

void rememberPlace(ViewerState& s) {
    if (h.back == kPlacesKept) {
        memmove(h.places, h.places + 1, sizeof h.places - sizeof h.places[0]);
        h.back--;
    }
    h.places[h.back++] = topLineShown(s);
    h.kept = h.back;
}

void goBack(ViewerState& s, bool forward) {
    if (forward ? h.back + 1 >= h.kept : h.back == 0) return;
    h.places[h.back] = topLineShown(s);
    // After two jumps back and kept are both 2; counting places[2] lets forward return here.
    if (h.back == h.kept) h.kept++;
    forward ? h.back++ : h.back--;
    showFromLine(s, h.places[h.back]);
}
