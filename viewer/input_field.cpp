// The input field draws itself with one write of maxLength cells after
// every key that changes the text or the cursor; the hardware cursor stands
// on the cell being edited and is shown only while the edit runs.
#include "viewer/input_field.h"

#include "platform/pc.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "viewer/read_key.h"

InputFieldVars inputFieldVars;

namespace {

// Cursor moves are relative to where the cursor stands.
void cursorLeft() { gotoXY(uint8_t(whereX() - 1), whereY()); }
void cursorRight() { gotoXY(uint8_t(whereX() + 1), whereY()); }
void cursorToColumn(uint8_t column) { gotoXY(column, whereY()); }

void plainKey(EditState& e) {
    if (isFieldChar(e.chars, e.key)) {
        typeChar(e, e.key);
    } else if (e.key == keyChar::Backspace) {
        if (e.cursorIndex > 1) {
            e.cursorIndex--;
            cursorLeft();
            deleteAtCursor(e);
        }
    } else if (e.key == keyChar::Esc) {
        e.buffer = e.savedText;
    }
}

void extendedKeyInField(EditState& e) {
    switch (e.key) {
    case scan::Home:
        cursorToColumn(e.startColumn);
        e.cursorIndex = 1;
        redrawField(e);
        break;
    case scan::Left:
        if (e.cursorIndex > 1) {
            e.cursorIndex--;
            cursorLeft();
            redrawField(e);
        }
        break;
    case scan::Right:
        if (e.cursorIndex < e.maxLength && e.cursorIndex <= e.buffer.length) {
            e.cursorIndex++;
            cursorRight();
            redrawField(e);
        }
        break;
    case scan::End: {
        uint8_t len = e.buffer.length;
        if (len < e.maxLength) {
            e.cursorIndex = int16_t(len + 1);
            cursorToColumn(uint8_t(e.startColumn + len));
        } else {
            e.cursorIndex = len;
            cursorToColumn(uint8_t(e.startColumn + len - 1));
        }
        redrawField(e);
        break;
    }
    case scan::Ins:
        insertMode = !insertMode;
        break;
    case scan::Del:
        deleteAtCursor(e);
        break;
    default:
        break;
    }
}

} // namespace

uint8_t fieldAttr() { return makeAttr(15, 1); }

void redrawField(EditState& e) {
    PString shown;
    for (unsigned i = 1; i <= e.maxLength; i++) shown.append(i <= e.buffer.length ? e.buffer.at(i) : ' ');
    writeAt(e.startColumn, whereY(), curAttr, shown);
}

void typeChar(EditState& e, uint8_t ch) {
    // A field of no cells takes nothing.
    if (e.cursorIndex < 1) return;
    if (insertMode) {
        if (e.buffer.length >= e.maxLength) return; // full: dropped, and not redrawn
        e.buffer.length++;
        for (unsigned i = e.buffer.length; i > unsigned(e.cursorIndex); i--) e.buffer.at(i) = e.buffer.at(i - 1);
        e.buffer.at(unsigned(e.cursorIndex)) = ch;
    } else {
        if (e.buffer.length < e.cursorIndex) e.buffer.length++;
        e.buffer.at(unsigned(e.cursorIndex)) = ch;
    }
    // On the last cell the cursor stays, so further keys replace the last character.
    if (e.cursorIndex < e.maxLength) {
        e.cursorIndex++;
        cursorRight();
    }
    redrawField(e);
}

void deleteAtCursor(EditState& e) {
    if (e.cursorIndex >= 1 && e.cursorIndex <= e.buffer.length) {
        for (unsigned i = unsigned(e.cursorIndex); i < e.buffer.length; i++) e.buffer.at(i) = e.buffer.at(i + 1);
        e.buffer.length--;
    }
    redrawField(e);
}

PString inputField(uint8_t column, uint8_t row, const PString& startText, uint8_t maxLength,
                   uint16_t& status, FieldChars chars) {
    EditState e;
    e.maxLength = maxLength;
    e.chars = chars;
    e.savedText = startText;
    curAttr = fieldAttr();
    cursorOn();
    e.firstKey = true;
    e.buffer = startText;
    // A start text longer than the field could never be shown or edited whole:
    // the field holds its first maxLength characters.
    if (e.buffer.length > maxLength) e.buffer.length = maxLength;

    gotoXY(column, row);
    e.startColumn = whereX();
    redrawField(e);

    e.cursorIndex = int16_t(e.buffer.length < maxLength ? e.buffer.length + 1 : maxLength);
    cursorToColumn(uint8_t(e.startColumn + e.cursorIndex - 1));

    do {
        e.key = readKey();
        if (e.firstKey && !extendedKey && isFieldChar(e.chars, e.key)) {
            // The first printable key replaces the whole start text.
            e.buffer.length = 0;
            cursorToColumn(e.startColumn);
            e.cursorIndex = 1;
            redrawField(e);
        }
        e.firstKey = false;
        if (extendedKey) extendedKeyInField(e);
        else plainKey(e);
    } while (e.key != keyChar::Enter && e.key != keyChar::Esc);

    status = e.key == keyChar::Enter ? 1 : 0;
    cursorOff();
    curAttr = textAttr;
    return e.buffer;
}
