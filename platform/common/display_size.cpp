/*
 * Passes display height changes on to the machine and builds the notice for a display that is too
 * small.
 */
#include "platform/common/display_size.h"

#include "platform/common/decimal.h"

bool DisplaySize::take(int rows, int columns) {
    tooSmall = rows < kLeastRows || columns < kLeastColumns;
    if (tooSmall) return false;
    int fit = rows > kVideoRows ? kVideoRows : rows;
    // The capped height is compared, so growth beyond kVideoRows returns false.
    if (fit == machineRows) return false;
    pcDisplayResized(fit);
    machineRows = fit;
    return true;
}

size_t displayNotice(const char* display, int columns, int rows, char* line) {
    char c[12], r[12];
    const char* parts[] = {"Make the ", display, " at least 80 x 24 to read on (it is ", decimal(columns, c),
                           " x ", decimal(rows, r), ")"};
    // Negative columns become zero here, because the cast would make them huge.
    size_t n = 0, most = columns < 0 ? 0 : size_t(columns);
    if (most > kNoticeSize - 1) most = kNoticeSize - 1;
    for (const char* p : parts)
        for (; *p && n < most; p++) line[n++] = *p;
    line[n] = 0;
    return n;
}
