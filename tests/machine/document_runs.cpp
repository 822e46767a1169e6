// Where the test machine meets the system: a whole document program run on
// the machine, and the records the tests build for it.
#include <string>

#include "program/program.h"
#include "tests/machine/test_machine.h"

RunResult TestMachine::run(const DocumentImage& record) {
    return runProcedure([&record] { runProgram(record); });
}

DocumentImage makeRecord(const std::string& text, uint8_t bar, uint8_t textColour, uint8_t style) {
    return makeDocumentImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), bar, textColour, style);
}

std::string numberedLines(int lines, const std::string& header) {
    std::string t = header.empty() ? "" : header + "\r";
    for (int i = 1; i <= lines; i++) t += "Line " + std::to_string(i) + "\r";
    return t + " ";
}
