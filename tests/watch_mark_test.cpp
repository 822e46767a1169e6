// The mark `ravelin view --watch` puts in the copy it runs names a descriptor
// for the view's top line. A program whose record holds that mark by damage
// or by design maps only the sealed memory file ravelin makes, never a file
// the reader has open on that descriptor.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "document/document_image.h"
#include "tests/ravelin_test_support.h"

TEST(WatchMark, AMarkedRecordWritesIntoNoFileOfTheReaders) {
    const std::string dir = scratchDirectory();
    writeFile(dir + "/marked.txt", "p\tMarked\nline one\nline two\n");
    ASSERT_EQ(runRavelin("build --cp437 " + dir + "/marked.txt -o " + dir + "/marked").exitCode, 0);
    std::string program = readFile(dir + "/marked");
    const size_t marker = program.find("\x05ZZZZZ");
    ASSERT_NE(marker, std::string::npos);
    const size_t text = marker + 6;
    program[text + kTextSize - 2] = 0;
    program[text + kTextSize - 1] = 9; // the descriptor the reader's shell opens below
    writeFile(dir + "/marked", program);
    ASSERT_EQ(chmod((dir + "/marked").c_str(), 0755), 0);
    const std::string victim = "the reader's own file, opened for reading and writing\n";
    writeFile(dir + "/victim", victim);
    std::string output;
    EXPECT_EQ(runOnPty(dir, "./marked 9<>victim", "Marked", output), 0) << output;
    EXPECT_NE(output.find("line two"), std::string::npos) << output;
    EXPECT_EQ(readFile(dir + "/victim"), victim);
}
