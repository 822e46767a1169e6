/*
 * Starts one run of the viewer: it resets the program-wide variables, points them at the record,
 * then brings up the console and the screen and enters the main procedure.
 */
#include "program/program.h"

#include "document/large_record.h"
#include "document/line_index.h"
#include "print/print_output.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "search/find.h"
#include "search/history.h"
#include "search/hypertext.h"
#include "viewer/input_field.h"
#include "viewer/read_key.h"
#include "program/key_loop.h"


namespace {

// Every program-wide variable back to the value the program image holds.
void freshImage() {
    documentVars = DocumentVars{};
    screenVars = ScreenVars{};
    colourVars = ColourVars{};
    keyVars = KeyVars{};
    findVars = FindVars{};
    inputFieldVars = InputFieldVars{};
    printVars = PrintVars{};
    hypertextVars = HypertextVars{};
    historyVars = HistoryVars{};
}

} // namespace

void runDocument(const DocumentImage* record, const uint8_t* large, size_t largeSize) {
    freshImage();
    // Set after freshImage, so that the reset cannot undo it. A large record wins: documentRecord
    // is then null.
    documentRecord = large ? nullptr : record;
    largeRecord = large;
    largeRecordSize = largeSize;
    consoleInit();
    initScreen();
    viewerMain();
}
