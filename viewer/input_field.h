// The one-line editor of the prompts: the find text, the printer page
// length and the output file name are typed into it on the bottom row.
#pragma once

#include <cstdint>

#include "document/pstring.h"

struct InputFieldVars {
    bool insertMode = false;  // typed characters go in before the cursor, else over it
    uint16_t fieldStatus = 0; // 1 when the last edit ended with Enter, 0 otherwise
};
extern InputFieldVars inputFieldVars;
inline bool& insertMode = inputFieldVars.insertMode;
inline uint16_t& fieldStatus = inputFieldVars.fieldStatus;

// The characters a plain key may type into the field: blank through '}';
// a field for the document's letters (Letters) takes the codes from 0x80
// up too, which the front ends give for typed letters such as ü and é.
enum class FieldChars : uint8_t { Plain, Letters };
inline bool isEditChar(uint8_t ch) { return ch >= 0x20 && ch <= 0x7D; }
inline bool isFieldChar(FieldChars chars, uint8_t ch) {
    return isEditChar(ch) || (chars == FieldChars::Letters && ch >= 0x80);
}

// What one edit works on; it starts afresh with every call of inputField.
struct EditState {
    PString savedText;        // the start text, given back on Esc
    PString buffer;           // the text being edited
    int16_t cursorIndex = 1;  // 1-based index in buffer of the cell under the cursor
    uint8_t startColumn = 1;  // screen column of the field's first cell
    uint8_t maxLength = 0;    // field width and longest text
    FieldChars chars = FieldChars::Plain; // what a plain key may type
    bool firstKey = true;     // no key of this edit handled yet
    uint8_t key = 0;          // code of the key just read
};

// The field's attribute: white on blue.
uint8_t fieldAttr();

// The steps of the key handling.
void redrawField(EditState& e);
void typeChar(EditState& e, uint8_t ch);
void deleteAtCursor(EditState& e);

// Edits a text of at most maxLength characters in a field at (column, row).
// status gets 1 when the edit ends with Enter and 0 when it ends with Esc;
// the result is the edited text after Enter and startText after Esc.
PString inputField(uint8_t column, uint8_t row, const PString& startText, uint8_t maxLength,
                   uint16_t& status, FieldChars chars = FieldChars::Plain);
