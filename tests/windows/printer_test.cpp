// "LPT1" and the print files on Windows: a job piped to a command through
// the command interpreter, destinations that a job could not open answer as
// not ready, and the character devices that are no print file.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/host_files.h"
#include "tests/machine/test_machine.h"

namespace {

using namespace keys;

std::string windowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The commands of earlier jobs, let finish (or ended) and let go of.
void endCommands(bool terminate = false) {
    int pids[32];
    size_t n = runningPrinterCommands(pids, 32);
    for (size_t i = 0; i < n; i++) {
        HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, DWORD(pids[i]));
        if (!p) continue;
        if (terminate) TerminateProcess(p, 1);
        WaitForSingleObject(p, 10000);
        CloseHandle(p);
    }
    collectPrinterCommands();
}

// P, W, the page length (66 when empty), no pause, no codes.
RunResult printWhole(TestMachine& m, int lines, const std::string& length = "") {
    for (char c : std::string("PW") + length) m.type(ascii(c));
    m.type(Enter);
    m.type(ascii('N'));
    m.type(ascii('N'));
    return m.run(makeRecord(numberedLines(lines, "p\tTitle")));
}

TEST(WindowsPrinter, PipedToACommandThroughTheInterpreter) {
    // find passes on the lines that hold its word, byte for byte; the
    // quotes and the redirection are the interpreter's, as a shell's are.
    TestMachine m;
    m.printer = "|find \"Line\" > \"" + windowsPath(m.path("piped")) + "\"";
    ASSERT_TRUE(printWhole(m, 3).waiting());
    EXPECT_EQ(m.bells(), 0u);
    endCommands();
    EXPECT_EQ(m.fileBytes("piped"), "Line 1\r\nLine 2\r\nLine 3\r\n");
    int pid = 0;
    EXPECT_EQ(runningPrinterCommands(&pid, 1), 0u) << "an ended command is let go of";
}

TEST(WindowsPrinter, ACommandThatFailsOrNeverReadsDoesNotHoldTheViewer) {
    for (std::string command : {"|exit 3", "|ping -n 3 127.0.0.1 > NUL", "|no-such-command-here"}) {
        TestMachine m;
        m.printer = command;
        m.config.printerTimeoutMs = 300;
        auto start = std::chrono::steady_clock::now();
        RunResult r = printWhole(m, 900, "13"); // a page for every line: more than a pipe holds
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(r.waiting()) << command;
        EXPECT_LT(took, std::chrono::seconds(5)) << command;
        endCommands(true);
    }
}

TEST(WindowsPrinter, ADestinationAJobCouldNotOpenIsNotReady) {
    // No parallel port here, so lpt1.out in any folder is a device that is
    // not there; a folder that takes no new file; a folder itself.
    TestMachine probe;
    const std::vector<std::string> destinations = {"C:\\lpt1.out", "Z:\\proc\\lpt.out", windowsPath(probe.dir())};
    for (const std::string& destination : destinations) {
        TestMachine m;
        m.printer = destination;
        for (char c : std::string("PPW")) m.type(ascii(c));
        ASSERT_TRUE(m.run(makeRecord(numberedLines(5, "f\tTitle"))).waiting());
        EXPECT_EQ(m.bells(), 1u) << destination;
        ASSERT_EQ(m.delays, std::vector<uint32_t>{2000}) << destination;
        EXPECT_EQ(m.bottomRowAtDelay[0].substr(0, 24), "   PRINTER NOT READY    ") << destination;
    }
    // The test makes no file where the job would: a new printer file is
    // still made by the job alone.
    TestMachine m;
    m.printer = windowsPath(m.path("new-printer"));
    m.recordEvents = true;
    m.runProcedure([] { Regs r; r.setAh(2); int17(r); });
    EXPECT_FALSE(m.fileExists("new-printer"));
    ASSERT_TRUE(printWhole(m, 2).waiting());
    EXPECT_NE(m.fileBytes("new-printer").find("Line 2\r\n"), std::string::npos);
}

TEST(WindowsPrinter, ASerialLineIsNoPrintFileAndTheNullDeviceIs) {
    for (auto [name, refused] : {std::pair{"COM1", true}, std::pair{"NUL", false}, std::pair{"nul.txt", false}}) {
        TestMachine m;
        for (char c : std::string("PFWN")) m.type(ascii(c));
        m.type(name);
        m.type(Enter);
        m.type(ascii('Y'));
        ASSERT_TRUE(m.run(makeRecord(numberedLines(5, "f\tTitle"))).waiting()) << name;
        bool notFound = !m.bottomRowAtDelay.empty() && m.bottomRowAtDelay[0].substr(0, 14) == "File not found";
        EXPECT_EQ(notFound, refused) << name;
    }
}

} // namespace
