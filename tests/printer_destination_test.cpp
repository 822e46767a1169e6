// Where "LPT1" goes: a file each job appends to, a command each job is piped
// to, the RAVELIN_LPT1 setting, and commands that fail or never read.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host_files.h"
#include "tests/machine/test_machine.h"

namespace {

using namespace keys;

std::string job(int lines) {
    std::string s = std::string("\x1b" "C") + char(66) + std::string(72, ' ') + "1.";
    for (int i = 0; i < 6; i++) s += "\r\n";
    for (int i = 1; i <= lines; i++) s += "Line " + std::to_string(i) + "\r\n";
    for (int i = lines; i < 60; i++) s += "\r\n";
    return s;
}

// The commands of earlier jobs, let finish (or ended with `sig`) and collected.
void endCommands(int sig = 0) {
    int pids[32];
    size_t n = runningPrinterCommands(pids, 32);
    for (size_t i = 0; i < n; i++) {
        if (sig) kill(pids[i], sig);
        waitpid(pids[i], nullptr, 0);
    }
    collectPrinterCommands();
}

// P, W, the page length (66 when empty), no pause, no codes.
RunResult printWhole(TestMachine& m, int lines, const std::string& length = "") {
    for (char c : std::string("PW") + length) m.type(ascii(c));
    m.type(Enter);
    m.type(ascii('N'));
    m.type(ascii('N'));
    DocumentImage record = makeRecord(numberedLines(lines, "p\tTitle"));
    return m.run(record);
}

TEST(PrinterDestination, PipedToACommand) {
    TestMachine m;
    m.printer = "|cat > '" + m.path("piped") + "'";
    ASSERT_TRUE(printWhole(m, 3).waiting());
    endCommands();
    EXPECT_EQ(m.fileBytes("piped"), job(3));
    EXPECT_EQ(m.bells(), 0u);
}

TEST(PrinterDestination, TheEnvironmentNamesTheFile) {
    TestMachine first, second;
    first.printerFromEnvironment = second.printerFromEnvironment = true;
    std::string path = first.path("from-env");
    setenv("RAVELIN_LPT1", path.c_str(), 1);
    printWhole(first, 2);
    printWhole(second, 4);
    unsetenv("RAVELIN_LPT1");
    EXPECT_EQ(first.fileBytes("from-env"), job(2) + job(4)); // each job appended
}

TEST(PrinterDestination, ACommandThatFailsOrNeverReadsDoesNotHoldTheViewer) {
    for (std::string command : {"|exit 3", "|sleep 30", "|no-such-command-here"}) {
        TestMachine m;
        m.printer = command;
        m.config.printerTimeoutMs = 300;
        auto start = std::chrono::steady_clock::now();
        RunResult r = printWhole(m, 900, "13"); // a page for every line: more than a pipe holds
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(r.waiting()) << command;
        EXPECT_LT(took, std::chrono::seconds(5)) << command;
        endCommands(SIGKILL);
    }
}

TEST(PrinterDestination, ACommandStillAtWorkIsCollectedOnceItHasEnded) {
    // The job is handed over and the viewer goes on; the command goes on
    // too, and once it has ended it is collected: no process is left.
    TestMachine m;
    m.printer = "|exec sleep 100";
    ASSERT_TRUE(printWhole(m, 3).waiting());
    int pid = 0;
    ASSERT_EQ(runningPrinterCommands(&pid, 1), 1u);
    EXPECT_EQ(kill(pid, 0), 0); // still at work
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; i++) {
        siginfo_t info{};
        if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == pid) break;
        usleep(2000);
    }
    collectPrinterCommands();
    EXPECT_EQ(runningPrinterCommands(&pid, 1), 0u);
    EXPECT_EQ(kill(pid, 0), -1); // collected, not left as a zombie
}

TEST(PrinterDestination, ANewPrinterFileIsMade) {
    TestMachine m;
    m.printer = m.path("new-printer-file");
    printWhole(m, 1);
    EXPECT_EQ(m.fileBytes("new-printer-file"), job(1));
}

TEST(PrinterDestination, ADeviceThatCannotBeOpenedIsNotReady) {
    // /dev/tty in a session without a terminal: anyone may write to it, but
    // it does not open. The status test says so before the job, which would
    // otherwise go nowhere and pass for printed.
    pid_t child = fork();
    if (child == 0) {
        setsid();
        int fd = open("/dev/tty", O_WRONLY);
        if (fd >= 0) _exit(2);
        TestMachine m;
        m.printer = "/dev/tty";
        RunResult r = printWhole(m, 3);
        bool told = m.bells() == 1 && m.bottomRowAtDelay.size() == 1 &&
                    m.bottomRowAtDelay[0].substr(0, 23) == "   PRINTER NOT READY   ";
        _exit(r.waiting() && told ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "/dev/tty opened without a terminal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PrinterDestination, ThePrinterDeviceStatusAsTheBiosGivesIt) {
    // A parallel port's status register: busy is active low, and the BIOS
    // inverts the acknowledge and error lines. A USB printer's port status
    // has the error, select and paper lines at the same places and no busy
    // or acknowledge line at all.
    struct Case {
        int raw;
        bool usb;
        bool ready;
    };
    const std::vector<Case> cases = {
        {0xD8, false, true},  // not busy, no acknowledge, selected, no error
        {0x98, false, true},  // acknowledge does not count
        {0x58, false, false}, // busy
        {0xF8, false, false}, // out of paper
        {0xC8, false, false}, // not selected
        {0xD0, false, false}, // error
        {0x18, true, true},   // selected, no error
        {0x38, true, false},  // out of paper
        {0x08, true, false},  // not selected
        {0x10, true, false},  // error
    };
    for (const Case& c : cases)
        EXPECT_EQ((biosPrinterStatus(c.raw, c.usb) & 0xB8) == 0x90, c.ready) << std::hex << c.raw << " usb " << c.usb;
}

} // namespace
