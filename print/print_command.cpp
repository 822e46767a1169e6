// P: where to print, what to print, the destination's settings, then the
// page loop. The print stream is opened only after the last question, so a
// job given up on any question leaves nothing open and nothing written.
#include "print/print_command.h"

#include "document/line_index.h"
#include "platform/pc.h"
#include "print/page_loop.h"
#include "print/print_dialog.h"
#include "print/print_output.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "viewer/input_field.h"
#include "viewer/status_line.h"

namespace {

constexpr uint8_t kFileNameColumn = 15;
constexpr uint8_t kFileNameWidth = 28;

// The lines now on screen: from the top text row to the line end of the
// bottom one, or to the end of the text when the screen shows the last line.
void screenRange(const ViewerState& s, PrintRange& range) {
    int64_t top = int64_t(s.lineNo) - int64_t(screenRows) + 3;
    range.rangeStart = lineStartOf(s, top < 1 ? 1 : LineNumber(top));
    range.rangeEnd = s.lineNo < s.lineCount ? lineStartOf(s, s.lineNo + 1) - 1 : s.lastPos;
}

// The file questions, up to the created file; false when the job ends.
bool openOutputFile(ViewerState& s) {
    styleToFile = askYesNo(s, PString("Send special style characters to file"));
    showPrompt(PString("Send to file: "));
    PString fileName = inputField(kFileNameColumn, screenRows, PString("OUTFILE"), kFileNameWidth, fieldStatus);
    if (fieldStatus == 0) return false;
    showKeyBar(s);

    assignText(printStream, fileName.chars, fileName.length);
    resetText(printStream);
    if (ioResult() == 0) {
        closeText(printStream);
        ioResult();
        if (!askYesNo(s, PString("File already exists.  Overwrite"))) return false;
    }
    rewriteText(printStream);
    if (ioResult() != 0) {
        showMessage(s, PString("File not found"));
        return false;
    }
    showPrompt(PString("  SENDING TO FILE "));
    return true;
}

// The printer questions, then the device and the page-length command.
bool openPrinter(ViewerState& s, PrintRange& range) {
    if (!screenOnly) {
        if (!pageLengthEntry(s)) return false;
        showKeyBar(s);
        range.pauseEachPage = askYesNo(s, PString("Pause after each page"));
    }
    epsonCodes = askYesNo(s, PString("Send standard Epson printer codes"));
    showPrinting();
    const uint8_t device[4] = {'L', 'P', 'T', '1'};
    assignText(printStream, device, 4);
    rewriteText(printStream);
    // The status test passed, yet the job may not open (the destination
    // went away, or cannot take a job): said as a printer that is not ready,
    // so that no job is lost without a word.
    if (ioResult() != 0) {
        writeChar(7);
        showMessage(s, PString("   PRINTER NOT READY   "));
        return false;
    }
    const uint8_t pageLengthCommand[3] = {27, 'C', s.pageLength};
    sendBytes(pageLengthCommand, 3);
    ioResult();
    return true;
}

} // namespace

void printCommand(ViewerState& s) {
    PrintRange range;
    range.rangeStart = s.bodyStart;
    range.rangeEnd = s.lastPos;
    range.pauseEachPage = false;

    if (fileAllowed) {
        showPrompt(PString("Send to <P>rinter or <F>ile ? "));
        uint8_t key = askChoice('P', 'F');
        if (key == keyChar::Esc) return;
        toFile = key == 'F';
        showKeyBar(s);
    } else {
        toFile = false;
    }

    showPrompt(PString("<S>creen only or <W>hole manuscript ? "));
    uint8_t key = askChoice('S', 'W');
    if (key == keyChar::Esc) return;
    screenOnly = key == 'S';
    if (screenOnly) screenRange(s, range);
    showKeyBar(s);

    if (!toFile && !printerReady()) {
        writeChar(7);
        showMessage(s, PString("   PRINTER NOT READY   "));
        return;
    }
    if (toFile) {
        if (!openOutputFile(s)) return;
    } else {
        if (!openPrinter(s, range)) return;
    }
    pageLoop(s, range);
}
