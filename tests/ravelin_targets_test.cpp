// ravelin build --target: the programs for the other systems are their
// templates with the record of the source in place, found beside ravelin
// or in RAVELIN_TEMPLATE_DIR; an unknown target and a missing template are
// refused; ravelin info reads the record of each.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ravelin/record.h"
#include "tests/ravelin_test_support.h"

namespace {

const std::string kLibDir = std::string(PROGRAM_DIR) + "/../lib/ravelin";
const std::string kTour = std::string(DOCUMENTS_DIR) + "/../examples/tour.txt";

// The bytes of an image outside its record.
std::string outsideRecord(const std::string& image) {
    std::string why;
    std::optional<size_t> at = findRecord(image, why);
    if (!at) return "no record: " + why;
    return image.substr(0, *at) + image.substr(*at + sizeof(DocumentImage));
}

TEST(RavelinTargets, EachTargetIsItsTemplateWithTheRecordOfTheSource) {
    const struct {
        const char* target;
        const char* templateFile;
        std::string magic;
    } rows[] = {
        {"windows", "viewer-windows.exe", "MZ"},
        {"linux-arm64", "viewer-linux-arm64", std::string("\x7f" "ELF\x02\x01", 6)},
    };
    std::string dir = scratchDirectory();
    ASSERT_EQ(runRavelin("build " + kTour + " -o " + dir + "/native").exitCode, 0);
    CommandRun nativeInfo = runRavelin("info " + dir + "/native");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        // A template the build left out (no cross compiler) is not checked;
        // one it built must be there.
        const std::string built = "," CROSS_TARGETS ",";
        std::string name = std::string(",") + row.target;
        name += ',';
        if (built.find(name) == std::string::npos) continue;
        std::string templ = readFile(kLibDir + "/" + row.templateFile);
        ASSERT_FALSE(templ.empty()) << kLibDir << "/" << row.templateFile;
        std::string out = dir + "/" + row.target;
        CommandRun r = runRavelin("build --target " + std::string(row.target) + " " + kTour + " -o " + out);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::string program = readFile(out);
        EXPECT_EQ(program.substr(0, row.magic.size()), row.magic);
        EXPECT_EQ(program.size(), templ.size());
        EXPECT_EQ(outsideRecord(program), outsideRecord(templ));
        // The record is the one the native program carries, byte for byte.
        EXPECT_EQ(recordText(recordAt(program, *findRecord(program, r.err))),
                  recordText(recordAt(readFile(dir + "/native"), *findRecord(readFile(dir + "/native"), r.err))));
        CommandRun info = runRavelin("info " + out);
        EXPECT_EQ(info.exitCode, 0) << info.err;
        std::string figures = info.out.substr(info.out.find('\n') + 1); // past the file's name
        EXPECT_EQ(figures, nativeInfo.out.substr(nativeInfo.out.find('\n') + 1));
    }
    // The machine's own target is the carried template: the same program.
    ASSERT_EQ(runRavelin("build --target=linux-x86_64 " + kTour + " -o " + dir + "/named").exitCode, 0);
    EXPECT_EQ(readFile(dir + "/named"), readFile(dir + "/native"));
}

TEST(RavelinTargets, TemplateDirectoryUnknownTargetAndMissingTemplate) {
    std::string dir = scratchDirectory();
    // RAVELIN_TEMPLATE_DIR names where the templates are: here a directory
    // whose Windows template is in truth the native one.
    writeFile(dir + "/viewer-windows.exe", readFile(TEMPLATE_FILE));
    setenv("RAVELIN_TEMPLATE_DIR", dir.c_str(), 1);
    CommandRun r = runRavelin("build --target windows " + kTour + " -o " + dir + "/from-dir");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(dir + "/from-dir").substr(0, 4), "\x7f" "ELF");
    r = runRavelin("build --target linux-arm64 " + kTour + " -o " + dir + "/missing");
    unsetenv("RAVELIN_TEMPLATE_DIR");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(dir + "/viewer-linux-arm64:1:1: error: no template for linux-arm64"), std::string::npos)
        << r.err;
    EXPECT_FALSE(fileExists(dir + "/missing"));

    for (const char* args : {"--target vax", "--target", "--target="}) {
        r = runRavelin("build " + std::string(args) + " " + kTour + " -o " + dir + "/bad");
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_NE(r.err.find("linux-x86_64, linux-arm64, windows"), std::string::npos) << args << ": " << r.err;
    }
    EXPECT_FALSE(fileExists(dir + "/bad"));
}

// The arm64 template from the small build (clang, musl, as this machine's
// programs) is an arm64 program and no larger than this machine's template.
TEST(RavelinTargets, SmallArm64TemplateIsNoLargerThanTheNativeOne) {
    const std::string small = "," SMALL_CROSS_TARGETS ",";
    if (small.find(",linux-arm64,") == std::string::npos)
        GTEST_SKIP() << "the arm64 template is not built by the small build";
    std::string arm64 = readFile(kLibDir + "/viewer-linux-arm64");
    std::string native = readFile(TEMPLATE_FILE);
    ASSERT_GT(arm64.size(), 20u);
    ASSERT_GT(native.size(), 20u);
    // e_machine, the ELF header's processor: 183 is AArch64.
    auto machine = [](const std::string& elf) { return uint8_t(elf[18]) | uint8_t(elf[19]) << 8; };
    EXPECT_EQ(machine(arm64), 183);
    EXPECT_NE(machine(native), 183);
    EXPECT_LE(arm64.size(), native.size()) << "arm64 " << arm64.size() << " bytes, native " << native.size();
}

// The sizes the programs are held to: each document program at most
// 80 KiB and ravelin, which carries the template, at most 160 KiB (the small
// build); a Windows program at most 450 KiB.
TEST(RavelinTargets, ProgramsKeepTheirSizeLimits) {
    struct Limit {
        std::string file;
        size_t bytes;
        bool built;
    };
    const std::string cross = "," CROSS_TARGETS ",";
    std::vector<Limit> limits = {{kLibDir + "/viewer-windows.exe", 450 * 1024, cross.find(",windows,") != std::string::npos}};
    for (const char* name : {"banklist", "instruct", "instant", "philosophy", "reportreq", "helpkeys", "intro",
                             "tactics", "agencies", "sample", "tour"})
        limits.push_back({std::string(PROGRAM_DIR) + "/" + name, 80 * 1024, SMALL_BUILD});
    limits.push_back({RAVELIN_BINARY, 160 * 1024, SMALL_BUILD});
    size_t checked = 0;
    for (const Limit& l : limits) {
        if (!l.built) continue;
        std::string bytes = readFile(l.file);
        ASSERT_FALSE(bytes.empty()) << l.file;
        EXPECT_LE(bytes.size(), l.bytes) << l.file;
        checked++;
    }
    if (checked == 0) GTEST_SKIP() << "neither the small build nor the Windows template is built";
}

} // namespace
