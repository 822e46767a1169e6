// The program's own file, where its large record lies: found by the path it
// was started by only when that file holds the running image; without
// /proc a large program and a large page still show their document; a bus
// error (the file cut while mapped) says so and gives the terminal back.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/common/own_file.h"
#include "tests/pty_run.h"
#include "tests/ravelin_test_support.h"

namespace {

std::string runningImagePath() {
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : "";
}

// What a shell command writes to its standard output and standard error.
std::string shellOutput(const std::string& command) { return commandOutput(command + " 2>&1"); }

// The lookup with no /proc: the start path serves when it is this very
// image, and a file there that differs from it by one byte of its code, a
// missing file, or another program are refused, saying why.
TEST(OwnFile, TheStartPathServesOnlyWhenItHoldsTheRunningImage) {
    const std::string self = runningImagePath();
    ASSERT_FALSE(self.empty());
    const std::string dir = scratchDirectory();
    std::string image = readFile(self);
    ASSERT_GT(image.size(), 4096u);
    const char* why = "unset";
    const uint8_t* mapped = mapOwnFileFrom(nullptr, self.c_str(), 4, 8, why);
    ASSERT_NE(mapped, nullptr) << why;
    EXPECT_EQ(std::memcmp(mapped, image.data() + 4, 8), 0);
    EXPECT_NE(mapOwnFileFrom("/no/such/link", self.c_str(), 0, 4, why), nullptr);

    // The same bytes but one, in this test's own code.
    const size_t code = image.find(std::string("TheStartPathServesOnlyWhenItHoldsTheRunningImage"));
    ASSERT_NE(code, std::string::npos);
    image[code] ^= 1;
    writeFile(dir + "/edited", image);
    struct Case {
        const char* what;
        std::string path;
        const char* why;
    } cases[] = {
        {"a copy edited", dir + "/edited", "the file it was started from is not the running program"},
        {"another program", std::string(PROGRAM_DIR) + "/sample", "the file it was started from is not the running program"},
        {"no file", dir + "/none", "its own file cannot be opened without /proc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        why = nullptr;
        EXPECT_EQ(mapOwnFileFrom(nullptr, c.path.c_str(), 0, 4, why), nullptr);
        ASSERT_NE(why, nullptr);
        EXPECT_STREQ(why, c.why);
    }
    // Shorter than the bytes asked for: the record is cut (no words).
    why = "unset";
    EXPECT_EQ(mapOwnFileFrom(nullptr, self.c_str(), image.size() - 4, 8, why), nullptr);
    EXPECT_EQ(why, nullptr);
    std::filesystem::remove_all(dir);
}

// A mount namespace of its own whose /proc is an empty file system: runs
// `command` there; "" when this machine allows none (no privilege).
std::string withoutProc(const std::string& command) {
    if (shellOutput("unshare -m --propagation private sh -c 'mount -t tmpfs none /proc && echo ready'") != "ready\n")
        return "";
    return shellOutput("unshare -m --propagation private sh -c 'mount -t tmpfs none /proc && test ! -e /proc/self && " +
                       command + "'");
}

TEST(OwnFile, WithoutProcALargeProgramAndItsPageShowTheDocument) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' run-time needs /proc";
#endif
    const std::string dir = scratchDirectory();
    std::string text = "{header f}Long\n";
    for (int k = 1; k <= 8000; k++) text += "line " + std::to_string(k) + "\n";
    writeFile(dir + "/long.txt", text);
    ASSERT_EQ(runRavelin("build " + dir + "/long.txt -o " + dir + "/long").exitCode, 0);
    ASSERT_EQ(::symlink((dir + "/long").c_str(), (dir + "/link").c_str()), 0);
    std::string commands = dir + "/long | tail -n 1; " + dir + "/link | tail -n 1";
#ifdef WEB_DIR
    const std::string lib = std::string(PROGRAM_DIR) + "/../lib/ravelin";
    commands += "; RAVELIN_TEMPLATE_DIR=" + lib + " " + RAVELIN_BINARY + " build --target web " + dir + "/long.txt -o " +
                dir + "/long.html; echo built $?";
#endif
    const std::string out = withoutProc(commands);
    if (out.empty()) GTEST_SKIP() << "no mount namespace here (unshare -m needs the privilege)";
#ifndef WEB_DIR
    EXPECT_EQ(out, "line 8000\nline 8000\n");
    GTEST_SKIP() << "the page's part: the web target is not built";
#endif
    EXPECT_EQ(out, "line 8000\nline 8000\nbuilt 0\n");
    // The page carries the first screen its program drew without /proc.
    const std::string page = readFile(dir + "/long.html");
    const std::string start = "id=\"ravelin-screen\">";
    const size_t at = page.find(start);
    ASSERT_NE(at, std::string::npos);
    // Its cells ride deflated: a zlib stream's first byte, 0x78, is "x" in seven-bit text.
    EXPECT_EQ(page.compare(at + start.size(), 1, "x"), 0) << "no cells carried";
    EXPECT_GT(page.find("</script>", at) - at, start.size() + 100) << "no cells carried";
    std::filesystem::remove_all(dir);
}

// `ravelin view` of a large source without /proc: the program it runs from
// memory has no path to its own file, and says so.
TEST(OwnFile, WithoutProcViewSaysWhyItCannotShowALargeDocument) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' run-time needs /proc";
#endif
    if (withoutProc("echo here") != "here\n") GTEST_SKIP() << "no mount namespace here (unshare -m needs the privilege)";
    const std::string dir = scratchDirectory();
    std::string text = "{header f}Long\n";
    for (int k = 1; k <= 8000; k++) text += "line " + std::to_string(k) + "\n";
    writeFile(dir + "/long.txt", text);
    PtyRun view({"/bin/sh", "-c",
                 "exec unshare -m --propagation private sh -c 'mount -t tmpfs none /proc && exec " +
                     std::string(RAVELIN_BINARY) + " view " + dir + "/long.txt'"},
                {});
    EXPECT_TRUE(view.readUntil("long.txt: cannot show its document: its own file cannot be opened without /proc\r\n"))
        << view.output;
    const int status = view.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::filesystem::remove_all(dir);
}

// The terminal given back and the reason said, at a bus error.
TEST(OwnFile, ABusErrorSaysTheProgramsFileChangedAndGivesTheTerminalBack) {
    PtyRun run({std::string(PROGRAM_DIR) + "/sample"}, {});
    ASSERT_TRUE(run.readUntil("Esc")) << run.output;
    const size_t entered = run.output.find("\x1b[?1049;2004h");
    ASSERT_NE(entered, std::string::npos) << run.output;
    ::kill(run.pid, SIGBUS);
    const int status = run.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) << status;
    const size_t left = run.output.find("\x1b[?2004;1049l", entered);
    ASSERT_NE(left, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("the program's file was changed while it ran", left), std::string::npos) << run.output;
}

} // namespace
