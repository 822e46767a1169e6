#include "document/plain_text.h"

#include "document/control_codes.h"

bool textOutAllowed(const uint8_t* text, size_t textLength) {
    return textLength >= 2 && text[0] == HeaderPrintFile;
}

// The bounds are those of the screen: the title is what drawTitle draws,
// the body what drawLine draws, up to the last position but one; the last
// line ends there, with or without its LineEnd.
void plainTextRuns(const uint8_t* text, size_t textLength, PlainTextRun run, void* context) {
    static const uint8_t kLineEnd = LineEnd;
    if (textLength < 2) return;
    const size_t last = textLength - 2; // the last position drawing considers, from 0
    size_t at = 0;
    if (isHeaderFlag(text[0])) {
        size_t close = 1;
        while (close < last && text[close] != LineEnd) close++;
        if (close > 1) run(text + 1, close - 1, context);
        run(&kLineEnd, 1, context);
        at = close + 1;
    }
    if (at > last) return; // no body
    size_t from = at;
    while (at < last) {
        uint8_t ch = text[at];
        if (ch == LinkMark || isStyleCode(ch)) {
            if (at > from) run(text + from, at - from, context);
            at++;
            if (ch == LinkMark)
                while (at < last && isDigit(text[at])) at++;
            from = at;
        } else {
            at++;
        }
    }
    if (at > from) run(text + from, at - from, context);
    run(&kLineEnd, 1, context);
}
