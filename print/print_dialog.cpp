/*
 * Asks its questions on the bottom row and waits in a loop until a key or entry is acceptable.
 * Choices and yes/no answers share one reader that upper-cases the key, so callers compare with
 * capitals. askYesNo puts the key bar back itself; after askChoice or pageLengthEntry that is left
 * to the caller.
 */
#include "document/control_codes.h"
#include "print/print_dialog.h"

#include "platform/pc.h"
#include "screen/parse_number.h"
#include "screen/screen.h"
#include "viewer/input_field.h"
#include "viewer/read_key.h"
#include "viewer/status_line.h"

namespace {

constexpr uint8_t kPageLengthColumn = 24;
constexpr uint8_t kPageLengthWidth = 5;
constexpr int32_t kShortestPage = 13;
constexpr int32_t kLongestPage = 199;
constexpr uint8_t kPageLengthAfterNonsense = 66;

// A character key, upper-cased; extended keys are no answer.
uint8_t readAnswerKey() {
    for (;;) {
        uint8_t key = readKey();
        // Extended codes share values with letters, so the flag must be tested before the byte is
        // used.
        if (!extendedKey) return upperCase(key);
    }
}

} // namespace

void showPrompt(const PString& text) { writeAt(1, screenRows, makeAttr(14, 1), text); }

uint8_t askChoice(uint8_t first, uint8_t second) {
    for (;;) {
        uint8_t key = readAnswerKey();
        if (key == first || key == second || key == keyChar::Esc) return key;
    }
}

bool askYesNo(ViewerState& s, const PString& text) {
    PString question = text;
    question.append(PString(" ? (Y/N) "));
    showPrompt(question);
    uint8_t key;
    do key = readAnswerKey();
    while (key != 'Y' && key != 'N');
    showKeyBar(s);
    return key == 'Y';
}

void showPrinting() { showPrompt(PString("  PRINTING (press Esc to cancel)  ")); }

bool printerReady() {
    Regs r;
    r.setAh(0x02);
    r.dx = 0;
    int17(r);
    // Bits 7 and 4 must be set and bits 5 and 3 clear; the others are ignored. 0x90 passes, while
    // 0xB0, out of paper, fails.
    return (r.ah() & 0xB8) == 0x90;
}

bool pageLengthEntry(ViewerState& s) {
    showPrompt(PString("Printing page length:  "));
    PString startText = PString::decimal(s.pageLength);
    for (;;) {
        PString typed = inputField(kPageLengthColumn, screenRows, startText, kPageLengthWidth, fieldStatus);
        if (fieldStatus == 0) return false;
        int32_t value = 0;
        if (!parseNumber(typed, value)) {
            startText = PString::decimal(kPageLengthAfterNonsense);
        } else if (value < kShortestPage || value > kLongestPage) {
            // A number out of range is offered again for editing: 250 comes back as 250.
            startText = PString::decimal(value);
        } else {
            s.pageLength = uint8_t(value);
            return true;
        }
    }
}
