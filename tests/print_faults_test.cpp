// What goes wrong in a print job: a printer that is not ready, an output
// file that cannot be made, an existing file, and a disk that fills up.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "print/print_dialog.h"
#include "tests/machine/test_machine.h"

namespace {

using namespace keys;

const std::string kPrinterOrFile = "f\tTitle";

std::string lines(int first, int last) {
    std::string s;
    for (int i = first; i <= last; i++) s += "Line " + std::to_string(i) + "\r\n";
    return s;
}

uint16_t k(char c) { return ascii(c); }

// P, F, W, no style characters, the name typed over OUTFILE, Enter, then more.
void fileJob(TestMachine& m, const std::string& name, const std::vector<uint16_t>& more = {}) {
    for (uint16_t w : {k('P'), k('F'), k('W'), k('N')}) m.type(w);
    m.type(name);
    m.type(Enter);
    for (uint16_t w : more) m.type(w);
}

TEST(PrintFaults, PrinterReadyReadsFourBitsOfTheStatus) {
    // Not busy and selected, with paper and no I/O error; acknowledge and
    // time-out do not count.
    const std::vector<std::pair<int, bool>> cases = {
        {0x90, true}, {0xD0, true}, {0x91, true}, {0xD1, true}, {0x10, false}, {0x80, false},
        {0xB0, false}, {0x98, false}, {0x00, false}, {0xFF, false}, {0x08, false}};
    for (auto [status, ready] : cases) {
        TestMachine m;
        m.config.printerStatus = status;
        m.recordEvents = true;
        bool answer = !ready;
        m.runProcedure([&] { answer = printerReady(); });
        EXPECT_EQ(answer, ready) << std::hex << status;
        ASSERT_EQ(m.events.size(), 1u);
        EXPECT_EQ(m.events[0].kind, PcEventKind::Int17);
        EXPECT_EQ(m.events[0].regs.ah(), 2);
        EXPECT_EQ(m.events[0].regs.dx, 0);
    }
}

TEST(PrintFaults, PrinterNotReady) {
    // Busy, a destination that cannot be written, and one that answers ready
    // but whose job does not open: the last after its questions.
    TestMachine busy, nowhere, lost;
    busy.config.printerStatus = 0x10;
    nowhere.printer = "/nonexistent-dir/printer";
    lost.config.faults.failOpen = 1;
    for (TestMachine* m : {&busy, &nowhere, &lost}) {
        for (uint16_t w : {k('P'), k('P'), k('W')}) m->type(w);
        if (m == &lost)
            for (uint16_t w : {Enter, k('N'), k('N')}) m->type(w);
        DocumentImage record = makeRecord(numberedLines(5, kPrinterOrFile));
        ASSERT_TRUE(m->run(record).waiting());
        EXPECT_EQ(m->bells(), 1u);
        ASSERT_EQ(m->delays, std::vector<uint32_t>{2000});
        EXPECT_EQ(m->bottomRowAtDelay[0].substr(0, 24), "   PRINTER NOT READY    ");
        EXPECT_FALSE(m->fileExists("printed"));
        EXPECT_EQ(m->keysLeft(), 0u);
    }
}

TEST(PrintFaults, OutputFileThatCannotBeMade) {
    // A directory, a path through a file, a missing directory, an empty name:
    // "File not found" without the bell, nothing asked about overwriting,
    // nothing written.
    const std::vector<std::vector<uint16_t>> names = {
        {k('a'), k('d'), k('i'), k('r')},
        {k('a'), k('f'), k('i'), k('l'), k('e'), k('/'), k('x')},
        {k('n'), k('o'), k('d'), k('i'), k('r'), k('/'), k('x')},
        {Backspace, Backspace, Backspace, Backspace, Backspace, Backspace, Backspace},
    };
    for (const auto& name : names) {
        TestMachine m;
        mkdir(m.path("adir").c_str(), 0777);
        m.writeFile("afile", "kept");
        for (uint16_t w : {k('P'), k('F'), k('W'), k('N')}) m.type(w);
        for (uint16_t w : name) m.type(w);
        m.type(Enter);
        DocumentImage record = makeRecord(numberedLines(5, kPrinterOrFile));
        ASSERT_TRUE(m.run(record).waiting());
        EXPECT_EQ(m.bells(), 0u);
        ASSERT_EQ(m.delays, std::vector<uint32_t>{2000});
        EXPECT_EQ(m.bottomRowAtDelay[0].substr(0, 15), "File not found ");
        EXPECT_EQ(m.fileBytes("afile"), "kept");
        EXPECT_FALSE(m.fileExists("OUTFILE"));
        EXPECT_FALSE(m.fileExists("nodir"));
        EXPECT_EQ(m.keysLeft(), 0u);
    }
}

TEST(PrintFaults, AnExistingFile) {
    const std::string doc = numberedLines(5, kPrinterOrFile);
    TestMachine no, yes;
    no.writeFile("old", "before");
    yes.writeFile("old", "before");
    fileJob(no, "old");
    DocumentImage record = makeRecord(doc);
    ASSERT_TRUE(no.run(record).waiting());
    EXPECT_EQ(no.rowText(25).substr(0, 40), "File already exists.  Overwrite ? (Y/N) ");
    no.type(k('n'));
    fileJob(no, "old", {k('n')});
    ASSERT_TRUE(no.run(record).waiting());
    EXPECT_EQ(no.fileBytes("old"), "before");
    EXPECT_TRUE(no.delays.empty());

    fileJob(yes, "old", {k('y')});
    ASSERT_TRUE(yes.run(record).waiting());
    EXPECT_EQ(yes.fileBytes("old"), lines(1, 5));
}

TEST(PrintFaults, AnExistingFileTheReaderCannotReadIsAskedAbout) {
    // Mode 0222: the reader may write the file but not read it; it exists
    // all the same. Root reads any file, so as root the jobs run as nobody.
    TestMachine m;
    chmod(m.dir().c_str(), 0777);
    m.writeFile("writeonly", "before");
    chmod(m.path("writeonly").c_str(), 0222);
    pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        if (access(m.path("writeonly").c_str(), R_OK) == 0) _exit(4);
        DocumentImage record = makeRecord(numberedLines(5, kPrinterOrFile));
        fileJob(m, "writeonly");
        bool asked = m.run(record).waiting() &&
                     m.rowText(25).substr(0, 40) == "File already exists.  Overwrite ? (Y/N) ";
        m.type(k('y')); // the same keys again, and the answer
        bool written = m.run(record).waiting() && m.delays.empty();
        _exit(asked && written ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "cannot become nobody";
    ASSERT_NE(WEXITSTATUS(status), 4) << "the file is readable";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "no question before the file was overwritten";
    chmod(m.path("writeonly").c_str(), 0644);
    EXPECT_EQ(m.fileBytes("writeonly"), lines(1, 5));
}

TEST(PrintFaults, ATerminalIsNoOutputFile) {
    // A terminal by its own name and as an open descriptor of the program:
    // "File not found", no question asked, and nothing reaches the screen.
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    for (const std::string& terminal : {std::string(name), "/proc/self/fd/" + std::to_string(slave)}) {
        TestMachine m;
        fileJob(m, terminal, {k('y')});
        ASSERT_TRUE(m.run(makeRecord(numberedLines(5, kPrinterOrFile))).waiting());
        ASSERT_EQ(m.delays, std::vector<uint32_t>{2000}) << terminal;
        EXPECT_EQ(m.bottomRowAtDelay[0].substr(0, 15), "File not found ") << terminal;
        EXPECT_EQ(m.bells(), 0u);
    }
    pollfd p{master, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0) << "the text went to the terminal";
    close(slave);
    close(master);
}

TEST(PrintFaults, ALinkToAMissingFileMakesNothing) {
    // The target of a dangling link is a file the reader never named: it is
    // not made, and the name gets "File not found".
    TestMachine m;
    ASSERT_EQ(symlink(m.path("elsewhere").c_str(), m.path("link").c_str()), 0);
    fileJob(m, "link", {k('y')});
    ASSERT_TRUE(m.run(makeRecord(numberedLines(5, kPrinterOrFile))).waiting());
    ASSERT_EQ(m.delays, std::vector<uint32_t>{2000});
    EXPECT_EQ(m.bottomRowAtDelay[0].substr(0, 15), "File not found ");
    EXPECT_FALSE(m.fileExists("elsewhere"));
    struct stat st;
    ASSERT_EQ(lstat(m.path("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(PrintFaults, APrinterJobThatCouldNotWriteLeavesNoStatusBehind) {
    // A named pipe with no program reading it: the printer answers ready,
    // but the device does not open and nothing of the job goes out. The
    // failure stays with that job: the next job still finds the existing
    // file and asks before it overwrites it.
    TestMachine m;
    ASSERT_EQ(mkfifo(m.path("no-reader").c_str(), 0666), 0);
    m.printer = m.path("no-reader");
    m.writeFile("old", "before");
    for (uint16_t w : {k('P'), k('P'), k('W'), Enter, k('N'), k('N')}) m.type(w);
    fileJob(m, "old");
    DocumentImage record = makeRecord(numberedLines(5, kPrinterOrFile));
    ASSERT_TRUE(m.run(record).waiting());
    EXPECT_EQ(m.rowText(25).substr(0, 40), "File already exists.  Overwrite ? (Y/N) ");
    m.type(k('n'));
    ASSERT_TRUE(m.run(record).waiting());
    EXPECT_EQ(m.fileBytes("old"), "before");
}

TEST(PrintFaults, FullDisk) {
    TestMachine m;
    fileJob(m, "/dev/full", {k('Y')});
    DocumentImage record = makeRecord(numberedLines(5, kPrinterOrFile));
    ASSERT_TRUE(m.run(record).waiting());
    EXPECT_EQ(m.bells(), 1u);
    ASSERT_EQ(m.delays, std::vector<uint32_t>{2000});
    EXPECT_EQ(m.bottomRowAtDelay[0].substr(0, 18), "Out of disk space ");
    EXPECT_EQ(m.keysLeft(), 0u);
}

// A file job of docLines lines on a disk that takes `room` bytes: the file
// and whether the reader was told, with the bell.
struct Limited {
    std::string file;
    int outcome = -1; // 1: "Out of disk space" with the bell, 0: no message
};

Limited onDiskWithRoom(uint32_t room, int docLines) {
    TestMachine m;
    m.config.faults.diskRoom = room;
    fileJob(m, "limited");
    DocumentImage record = makeRecord(numberedLines(docLines, kPrinterOrFile));
    bool waiting = m.run(record).waiting();
    bool told = m.delays.size() == 1 && m.bells() == 1 && m.bottomRowAtDelay[0].substr(0, 18) == "Out of disk space ";
    bool silent = m.delays.empty() && m.bells() == 0;
    return Limited{m.fileBytes("limited"), !waiting ? 3 : told ? 1 : silent ? 0 : 2};
}

TEST(PrintFaults, DiskFullPartWay) {
    // The file keeps what went out before the disk filled.
    Limited mid = onDiskWithRoom(1000, 200);
    EXPECT_EQ(mid.outcome, 1);
    EXPECT_EQ(mid.file, lines(1, 200).substr(0, 1000));
    // A disk filled only by the last bytes, which go out when the job ends,
    // is reported too, and not taken for a finished file.
    Limited end = onDiskWithRoom(50, 10);
    EXPECT_EQ(end.outcome, 1);
    EXPECT_EQ(end.file, lines(1, 10).substr(0, 50));
    Limited room = onDiskWithRoom(10000, 10);
    EXPECT_EQ(room.outcome, 0);
    EXPECT_EQ(room.file, lines(1, 10));
}

TEST(PrintFaults, InjectedOpenAndWriteFaults) {
    // Two file jobs in one run: a write that fails once spoils only its own
    // job; one that fails from then on spoils the next job too; a failed
    // create is "File not found" with nothing written.
    struct Case {
        const char* what;
        uint32_t failOpen, failWrite;
        bool after;
        const char* firstMessage;  // what the first job ends with
        const char* secondMessage; // "" for a job that went through
    };
    const std::vector<Case> cases = {
        {"third write once", 0, 3, false, "Out of disk space ", ""},
        {"third write on", 0, 3, true, "Out of disk space ", "Out of disk space "},
        {"the create", 2, 0, false, "File not found ", ""},
    };
    const std::string doc = numberedLines(200, kPrinterOrFile);
    for (const Case& c : cases) {
        TestMachine m;
        m.config.faults.failOpen = c.failOpen;
        m.config.faults.failWrite = c.failWrite;
        m.config.faults.failWritesAfter = c.after;
        fileJob(m, "first");
        fileJob(m, "second");
        ASSERT_TRUE(m.run(makeRecord(doc)).waiting()) << c.what;
        std::vector<std::string> expected = {c.firstMessage};
        if (*c.secondMessage) expected.push_back(c.secondMessage);
        std::vector<std::string> told;
        for (size_t i = 0; i < m.bottomRowAtDelay.size(); i++)
            told.push_back(m.bottomRowAtDelay[i].substr(0, i < expected.size() ? expected[i].size() : 80));
        EXPECT_EQ(told, expected) << c.what;
        if (c.failOpen) EXPECT_FALSE(m.fileExists("first")) << c.what;
        else EXPECT_EQ(m.fileBytes("first"), lines(1, 200).substr(0, 2 * 128)) << c.what;
        EXPECT_EQ(m.fileBytes("second"), *c.secondMessage ? "" : lines(1, 200)) << c.what;
    }
}

} // namespace
