// Where the test machine meets the system: a whole document program run on
// the machine, and the records the tests build for it.
#include <string>

#include "document/large_record.h"

#include "program/program.h"
#include "tests/machine/test_machine.h"

// The lambda holds only a reference to record, which is enough because runProcedure calls it
// before returning.
RunResult TestMachine::run(const DocumentImage& record) {
    return runProcedure([&record] { runProgram(record); });
}

RunResult TestMachine::runLarge(const std::string& record) {
    return runProcedure(
        [&record] { runLargeProgram(reinterpret_cast<const uint8_t*>(record.data()), record.size()); });
}

std::string makeLargeRecord(const std::string& text, uint8_t bar, uint8_t textColour, uint8_t style) {
    const uint8_t colours[3] = {bar, textColour, style};
    std::string record(kLargeHeadSize + text.size(), '\0');
    uint8_t* head = reinterpret_cast<uint8_t*>(record.data());
    // The text goes in before the head is written, because writeLargeHead is handed a pointer to
    // it inside the record. Resizing the string between these steps would leave head dangling.
    text.copy(record.data() + kLargeHeadSize, text.size());
    writeLargeHead(head + kLargeHeadSize, TextPosition(text.size()), colours, head);
    return record;
}

DocumentImage makeRecord(const std::string& text, uint8_t bar, uint8_t textColour, uint8_t style) {
    return makeDocumentImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), bar, textColour, style);
}

std::string numberedLines(int lines, const std::string& header) {
    std::string t = header.empty() ? "" : header + "\r";
    for (int i = 1; i <= lines; i++) t += "Line " + std::to_string(i) + "\r";
    return t + " ";
}
