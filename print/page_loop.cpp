#include "print/page_loop.h"

#include "document/control_codes.h"
#include "platform/pc.h"
#include "print/print_dialog.h"
#include "print/print_output.h"
#include "screen/console.h"
#include "viewer/read_key.h"
#include "viewer/status_line.h"

namespace {

constexpr uint8_t kHeaderLines = 6;
constexpr uint8_t kNumberField = 73;
constexpr uint16_t kFilledLines = 60;

// The text byte at p; past the end of the record, a blank.
uint8_t textAt(const ViewerState& s, uint64_t p) { return p <= s.textEnd ? s.text[TextPosition(p)] : ' '; }

// Esc waiting in the keyboard: any other key waiting is taken and dropped.
bool cancelled() {
    if (!keyPressed()) return false;
    uint8_t key = readKey();
    return !extendedKey && key == keyChar::Esc;
}

// Closing reports nothing, and neither does a printer write; their status
// is taken here and dropped, so that it cannot reach the next job's first
// question of the runtime (the existence test of an output file above all).
void endJob() {
    closeText(printStream);
    ioResult();
}

} // namespace

void printPageHeader(ViewerState& s) {
    PString line = PString::decimal(s.pageNo, kNumberField);
    line.append('.');
    sendBytes(line.chars, line.length);
    sendLineEnd();
    for (uint8_t i = 1; i < kHeaderLines; i++) sendLineEnd(); // the empty lines
}

void pageLoop(ViewerState& s, const PrintRange& range) {
    s.linesOnPage = 0;
    s.lineStarted = false;
    s.pageNo = 1;
    if (!toFile) printPageHeader(s);
    // 64 bits: the marker handling may step past the end of the record.
    uint64_t i = range.rangeStart;
    while (i <= range.rangeEnd) {
        if (cancelled()) {
            showKeyBar(s);
            endJob();
            return;
        }
        if (int64_t(s.linesOnPage) == s.pageLength - 12 && !s.lineStarted) {
            if (!toFile) {
                const uint8_t formFeed = FormFeed;
                sendBytes(&formFeed, 1);
            }
            s.pageNo++;
            if (range.pauseEachPage) {
                if (!askYesNo(s, PString("Continue with next page"))) {
                    endJob();
                    return;
                }
                showPrinting();
            }
            if (!toFile) printPageHeader(s);
            s.linesOnPage = 0;
        }
        while (textAt(s, i) == LinkMark) {
            i++;
            while (isStyleCode(textAt(s, i))) {
                sendChar(textAt(s, i));
                i++;
            }
            while (isDigit(textAt(s, i))) i++;
        }
        uint8_t ch = textAt(s, i);
        sendChar(ch);
        if (toFile && writeError) {
            writeChar(7);
            showMessage(s, PString("Out of disk space"));
            endJob();
            return;
        }
        s.lineStarted = true;
        if (ch == LineEnd) {
            s.linesOnPage++;
            s.lineStarted = false;
        }
        i++;
    }
    if (!toFile) {
        for (LineNumber n = s.linesOnPage; n < kFilledLines; n++) sendLineEnd();
    } else {
        // What is still in the buffer goes out now, so that a disk that
        // fills up with the last bytes is reported like one that fills
        // earlier, and not taken for a finished file.
        flushText(printStream);
        if (ioResult() != 0) {
            writeChar(7);
            showMessage(s, PString("Out of disk space"));
        }
    }
    endJob();
}
