// What ravelin is handed that is not an ordinary file: an output that is a
// device or a named pipe, sources that never end or never open, files far
// larger than any record; and a terminating signal while it writes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/ravelin_test_support.h"

namespace {

// The names in a directory, as `ls -A` gives them.
std::string listing(const std::string& dir) { return commandOutput("ls -A " + dir); }

const char kSource[] = "p\tTitle\nbody\n";

// ravelin under a bound of time and, unless built with AddressSanitizer
// (whose shadow memory needs more address space than any bound here), of
// memory: a read without limit fails either.
#if defined(__SANITIZE_ADDRESS__)
const char kLimits[] = "timeout 20 ";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const char kLimits[] = "timeout 20 ";
#else
const char kLimits[] = "ulimit -v 400000; timeout 20 ";
#endif
#else
const char kLimits[] = "ulimit -v 400000; timeout 20 ";
#endif

} // namespace

TEST(RavelinFiles, AnOutputThatIsNoRegularFileIsLeftAsItWas) {
    std::string dir = scratchDirectory();
    writeFile(dir + "/doc.txt", kSource);
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0666), 0);
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0777), 0);
    // The node of /dev/null, made here (root may; others skip it).
    bool device = mknod((dir + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    for (const char* name : {"pipe", "folder", "null"}) {
        if (std::string(name) == "null" && !device) continue;
        std::string out = dir + "/" + name;
        struct stat before{};
        ASSERT_EQ(lstat(out.c_str(), &before), 0);
        CommandRun r = runRavelin("build " + dir + "/doc.txt -o " + out);
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_NE(r.err.find(out + ":1:1: error: cannot write the program: "), std::string::npos) << r.err;
        struct stat after{};
        ASSERT_EQ(lstat(out.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << name;
        EXPECT_EQ(after.st_ino, before.st_ino) << name;
    }
    EXPECT_EQ(listing(dir), std::string("doc.txt\nfolder\n") + (device ? "null\n" : "") + "pipe\n");
    // A regular file and a new name are written.
    writeFile(dir + "/old", "old");
    EXPECT_EQ(runRavelin("build " + dir + "/doc.txt -o " + dir + "/old").exitCode, 0);
    EXPECT_EQ(runRavelin("build " + dir + "/doc.txt -o " + dir + "/new").exitCode, 0);
    EXPECT_EQ(readFile(dir + "/old").compare(0, 4, "\x7f" "ELF"), 0);
    EXPECT_EQ(readFile(dir + "/new"), readFile(dir + "/old"));
}

TEST(RavelinFiles, SourcesThatAreNoRegularFileAreRefusedAtOnce) {
    // A named pipe no one writes to, a device that never ends, a directory:
    // each is refused naming why, without waiting and without reading.
    std::string dir = scratchDirectory();
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0666), 0);
    struct Case {
        std::string file, why;
    } cases[] = {{dir + "/pipe", "is a named pipe"}, {"/dev/zero", "is a device"}, {dir, "is a directory"}};
    for (const Case& c : cases) {
        for (std::string command : {"info ", "build "}) {
            std::string args = command + c.file + (command == "build " ? " -o " + dir + "/prog" : "");
            CommandRun r = runRavelin(args, kLimits);
            EXPECT_EQ(r.exitCode, 1) << args;
            EXPECT_NE(r.err.find(c.file + ":1:1: error: cannot read"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(listing(dir), "pipe\n");
}

TEST(RavelinFiles, AFileLargerThanAnythingItHoldsIsReadNoFurther) {
    // 1 GB, sparse: read whole, it would take seconds and more memory than
    // the limit allows.
    std::string dir = scratchDirectory();
    std::string big = dir + "/big.txt";
    int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(1) << 30), 0);
    close(fd);
    CommandRun r = runRavelin("build " + big + " -o " + dir + "/prog", kLimits);
    EXPECT_EQ(r.exitCode, 1);
    // The refusal gives the source's size and the limit an author must keep.
    EXPECT_NE(r.err.find(big + ":1:1: error: the source is 1024 MiB, and a document holds at most 32 MiB "
                               "of text"),
              std::string::npos)
        << r.err;
    r = runRavelin("info " + big, kLimits);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(big + ":1:1: error: cannot read: over 268435456 bytes"), std::string::npos) << r.err;
    EXPECT_FALSE(fileExists(dir + "/prog"));
}

#if defined(__x86_64__)
// ravelin stopped as it makes the temporary program durable (its fsync),
// sent `sig` there and let go: what is left in its directory.
TEST(RavelinFiles, ASignalDuringTheWriteTakesTheTemporaryProgramAway) {
    // Every kind of signal whose default ends the process: sent by a user,
    // a timer, a closed pipe, a CPU limit, a crash, a real-time one (past
    // 34: the C libraries keep 32 to 34 for their own use).
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM,
                    SIGPROF, SIGSYS, SIGABRT, SIGSEGV, 35, SIGRTMAX}) {
        std::string dir = scratchDirectory();
        writeFile(dir + "/doc.txt", kSource);
        std::string source = dir + "/doc.txt", program = dir + "/prog";
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            raise(SIGSTOP);
            execl(RAVELIN_BINARY, "ravelin", "build", source.c_str(), "-o", program.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSTOPPED(status));
        ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
        bool sent = false;
        int pass = 0; // a signal to hand on to ravelin
        while (!sent && ptrace(PTRACE_SYSCALL, child, nullptr, pass) == 0) {
            pass = 0;
            if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) break;
            if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
                if (WSTOPSIG(status) != SIGTRAP) pass = WSTOPSIG(status);
                continue;
            }
            user_regs_struct regs{};
            ptrace(PTRACE_GETREGS, child, nullptr, &regs);
            bool entering = long(regs.rax) == -ENOSYS;
            if (entering && regs.orig_rax == SYS_fsync) {
                kill(child, sig);
                ptrace(PTRACE_DETACH, child, nullptr, nullptr);
                sent = true;
            }
        }
        ASSERT_TRUE(sent) << "ravelin made no fsync";
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " status " << status;
        EXPECT_EQ(listing(dir), "doc.txt\n") << sig;
    }
}
#endif

// Past the file-size limit the write fails: refused with the cause, and the
// folder as it was, the program that was there untouched.
TEST(RavelinFiles, AWriteThatFailsLeavesTheFolderAsItWas) {
    std::string dir = scratchDirectory();
    writeFile(dir + "/doc.txt", kSource);
    writeFile(dir + "/prog", "the program before");
    CommandRun r = runRavelin("build " + dir + "/doc.txt -o " + dir + "/prog", "ulimit -f 8 && ");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(listing(dir), "doc.txt\nprog\n");
    EXPECT_EQ(readFile(dir + "/prog"), "the program before");
}
