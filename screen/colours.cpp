/*
 * Sets the three drawing attributes in two steps. A colour display starts with the document's own
 * colours, another with scheme 0; then a single command-line parameter, if it is a valid scheme
 * number, replaces all three. The display is asked through colourCapable.
 */
#include "screen/colours.h"

#include "document/document_image.h"
#include "document/large_record.h"
#include "platform/pc.h"
#include "screen/command_line.h"
#include "screen/console.h"
#include "screen/parse_number.h"
#include "screen/screen.h"

ColourVars colourVars;

const ColourScheme colourSchemes[kSchemeCount] = {
    {0x07, 0x0E, 0x70}, {0x07, 0x0C, 0x80}, {0x07, 0x0C, 0x40}, {0x07, 0x0E, 0x80},
    {0x07, 0x0F, 0x1E}, {0x0F, 0x0E, 0x4F}, {0x02, 0x03, 0x80}, {0x0E, 0x0F, 0x1F},
    {0x03, 0x0F, 0x90}, {0x03, 0x0F, 0x30}, {0x1F, 0x1E, 0x90}, {0x1F, 0x1E, 0x70},
    {0x1F, 0x1E, 0x30}, {0x1E, 0x1F, 0x70}, {0x1A, 0x1F, 0x90}, {0x9F, 0x9E, 0x70},
    {0x5E, 0x5F, 0x40}, {0x8F, 0x8E, 0x70}, {0x6E, 0x6F, 0x40},
};

// The table is indexed unchecked, so the caller must keep n below kSchemeCount.
void applyScheme(uint8_t n) {
    textAttr = colourSchemes[n].textAttr;
    styleAttr = colourSchemes[n].styleAttr;
    barAttr = colourSchemes[n].barAttr;
}

void chooseColours(ViewerState& s) {
    if (colourCapable()) {
        // The document holds bar, text, style in that order, while a ColourScheme holds text,
        // style, bar.
        const uint8_t* colours = documentColours();
        barAttr = colours[0];
        textAttr = colours[1];
        styleAttr = colours[2];
    } else {
        applyScheme(0);
    }
    if (paramCount() != 1) return;
    s.argText = paramStr(1);
    int32_t value = 0;
    if (!parseNumber(s.argText, value) || value < 0 || value >= kSchemeCount) {
        writeLineEnd();
        writeText("Valid colours 0..");
        writeNumber(kSchemeCount - 1, 0);
        writeLineEnd();
        pcExit(0);
    }
    applyScheme(uint8_t(value));
}
