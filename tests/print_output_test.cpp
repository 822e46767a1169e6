// Print character output: the bytes each document character becomes on the
// printer and in a file, the write operations they go out in, and the
// write-error flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/print_output.h"
#include "tests/machine/test_machine.h"

namespace {

struct Sent {
    std::string bytes;
    std::vector<uint32_t> writes; // printer write operations
    std::vector<bool> errors;     // writeError after each character
};

enum Dest { Printer, File };

// Opens "LPT1" or the file "out" and sends each character of chars.
Sent send(Dest dest, bool codesOrStyles, const std::string& chars, const std::string& fileName = "out") {
    TestMachine m;
    m.recordEvents = true;
    Sent sent;
    m.runProcedure([&] {
        toFile = dest == File;
        epsonCodes = dest == Printer && codesOrStyles;
        styleToFile = dest == File && codesOrStyles;
        std::string name = dest == File ? fileName : "LPT1";
        assignText(printStream, reinterpret_cast<const uint8_t*>(name.data()), uint8_t(name.size()));
        rewriteText(printStream);
        EXPECT_EQ(ioResult(), 0);
        for (char c : chars) {
            sendChar(uint8_t(c));
            sent.errors.push_back(writeError);
        }
        closeText(printStream);
    });
    if (fileName[0] != '/') sent.bytes = dest == File ? m.fileBytes(fileName) : m.printerBytes();
    sent.writes = m.printerWrites();
    return sent;
}

const std::string kStyles = "\x03\x04\x05\x06\x10\x11";

TEST(PrintOutput, StyleCodesOnThePrinterBecomeEpsonCodes) {
    Sent s = send(Printer, true, "a" + kStyles + "b");
    EXPECT_EQ(s.bytes, std::string("a"
                                   "\x1b-\x01"
                                   "\x1b-\x00"
                                   "\x1b"
                                   "F"
                                   "\x1b"
                                   "E"
                                   "\x1b"
                                   "4"
                                   "\x1b"
                                   "5"
                                   "b",
                                   16));
    // Every sequence goes out in one write operation, ESC included.
    EXPECT_EQ(s.writes, (std::vector<uint32_t>{1, 3, 3, 2, 2, 2, 2, 1}));
}

TEST(PrintOutput, WithoutEpsonCodesNoStyleReachesThePrinter) {
    Sent s = send(Printer, false, "a" + kStyles + "b");
    EXPECT_EQ(s.bytes, "ab");
}

TEST(PrintOutput, StyleCodesInAFileAreDroppedOrKept) {
    EXPECT_EQ(send(File, false, "a" + kStyles + "b").bytes, "ab");
    EXPECT_EQ(send(File, true, "a" + kStyles + "b").bytes, "a" + kStyles + "b");
}

TEST(PrintOutput, LineEndsTabsAndOtherBytesAreTheSameInBothDestinations) {
    // A tab is eight blanks wherever it stands; the text's 13 becomes 13 10;
    // other control bytes (the link marker among them) and high bytes pass.
    const std::string in = std::string("ab\tc\r\t\x01\x0f\x0c\xff\r", 11);
    const std::string out = std::string("ab        c\r\n        \x01\x0f\x0c\xff\r\n", 27);
    for (Dest d : {Printer, File})
        for (bool flag : {false, true}) EXPECT_EQ(send(d, flag, in).bytes, out) << d << flag;
}

TEST(PrintOutput, WriteErrorIsTakenAfterEveryCharacter) {
    // A character device takes every write at once, so each character that
    // writes something fails on its own; one that writes nothing does not.
    Sent s = send(File, false, "a\x03" "b", "/dev/full");
    EXPECT_EQ(s.errors, (std::vector<bool>{true, false, true}));
    // A working file: no errors at all.
    Sent ok = send(File, false, "ab");
    EXPECT_EQ(ok.errors, (std::vector<bool>{false, false}));
}

} // namespace
