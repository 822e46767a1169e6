/*
 * Turns document characters into bytes on the print stream: sendChar chooses the printer or the
 * file path by toFile, both write through sendBytes, and the stream's status is taken once after
 * the whole character.
 */
#include "print/print_output.h"

#include "document/control_codes.h"

PrintVars printVars;

const PrinterCode PrinterCodes[6] = {
    {UnderlineOn, 2, {45, 1}},
    {UnderlineOff, 2, {45, 0}},
    {BoldOff, 1, {70, 0}},
    {BoldOn, 1, {69, 0}},
    {ItalicOn, 1, {52, 0}},
    {ItalicOff, 1, {53, 0}},
};

namespace {

// An empty result would make sendPrinterCode send a lone ESC; printerChar passes only the six
// codes the table holds.
PString codeFor(uint8_t styleCode) {
    PString sequence;
    for (const PrinterCode& code : PrinterCodes) {
        if (code.styleCode != styleCode) continue;
        for (uint8_t i = 0; i < code.length; i++) sequence.append(code.bytes[i]);
    }
    return sequence;
}

// A tab becomes eight blanks whatever the column, not a step to the next tab stop.
void sendTab() {
    const uint8_t blanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    sendBytes(blanks, 8);
}

void sendOne(uint8_t ch) { sendBytes(&ch, 1); }

void printerChar(uint8_t ch) {
    switch (ch) {
    case UnderlineOn:
    case UnderlineOff:
    case BoldOn:
    case BoldOff:
    case ItalicOn:
    case ItalicOff:
        sendPrinterCode(codeFor(ch));
        break;
    case LineEnd: sendLineEnd(); break;
    case Tab: sendTab(); break;
    default: sendOne(ch); break;
    }
}

void fileChar(uint8_t ch) {
    if (ch == LineEnd) sendLineEnd();
    else if (ch == Tab) sendTab();
    else if (isStyleCode(ch)) {
        if (styleToFile) sendOne(ch);
    } else {
        sendOne(ch);
    }
}

} // namespace

void sendBytes(const uint8_t* bytes, uint16_t n) { writeText(printStream, bytes, n); }

void sendLineEnd() {
    const uint8_t lineEnd[2] = {13, 10};
    sendBytes(lineEnd, 2);
}

void sendPrinterCode(const PString& sequence) {
    if (!epsonCodes) return;
    uint8_t bytes[3] = {PrinterEscape, 0, 0};
    uint8_t n = 1;
    // The buffer holds ESC and at most two more bytes; underline on goes out as 27, 45, 1.
    for (uint8_t i = 0; i < sequence.length && n < 3; i++) bytes[n++] = sequence.chars[i];
    sendBytes(bytes, n);
}

void sendChar(uint8_t ch) {
    if (toFile) fileChar(ch);
    else printerChar(ch);
    writeError = ioResult() != 0;
}
