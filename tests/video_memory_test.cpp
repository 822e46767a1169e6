// Video memory: a reset blanks the segment the display shows; the other
// takes no memory until a program asks for it, and then reads as blanked
// all the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/machine.h"
#include "platform/pc.h"

namespace {

struct IdleHost : PcHost {
    void waitForInput() override {}
    void sleep(uint32_t) override {}
    [[noreturn]] void exit(int code) override { std::_Exit(code); }
};

// The pages of [mem, mem + kVideoBytes) the process has in memory.
int residentPages(const uint8_t* mem) {
    const long page = sysconf(_SC_PAGESIZE);
    const auto start = reinterpret_cast<uintptr_t>(mem) & ~uintptr_t(page - 1);
    const size_t length = reinterpret_cast<uintptr_t>(mem) + kVideoBytes - start;
    std::vector<unsigned char> in((length + size_t(page) - 1) / size_t(page));
    if (mincore(reinterpret_cast<void*>(start), length, in.data()) != 0) return -1;
    int n = 0;
    for (unsigned char v : in) n += v & 1;
    return n;
}

bool blanked(const uint8_t* mem) {
    for (size_t i = 0; i < kVideoBytes; i += 2)
        if (mem[i] != ' ' || mem[i + 1] != 0x07) return false;
    return true;
}

// In a child, whose pages of both segments are first given back, so that
// what the reset touches is all it has: for each start mode, the other
// segment stays out of memory until asked for, then reads blanked; a
// segment blanked once is not blanked again.
TEST(VideoMemory, TheSegmentNotShownTakesNoMemoryUntilAskedFor) {
    for (uint8_t mode : {uint8_t(3), uint8_t(7)}) {
        SCOPED_TRACE(int(mode));
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            static IdleHost host;
            PcConfig config;
            config.videoMode = mode;
            config.adapter = mode == 7 ? PcAdapter::Mda : PcAdapter::VgaColour;
            pcReset(config, &host); // once, for where the segments lie
            const uint16_t shown = pcActiveSegment(), other = shown == kMonoSegment ? kColourSegment : kMonoSegment;
            uint8_t* const otherMem = other == kMonoSegment ? pc.mono : pc.colour;
            const long page = sysconf(_SC_PAGESIZE);
            for (uint8_t* mem : {pc.mono, pc.colour}) {
                auto start = reinterpret_cast<uintptr_t>(mem + page - 1) & ~uintptr_t(page - 1);
                madvise(reinterpret_cast<void*>(start), kVideoBytes - size_t(page), MADV_DONTNEED);
            }
            pcReset(config, &host);
            if (!blanked(pcVideo(shown))) _exit(1);
            if (residentPages(otherMem) > 2) _exit(2); // the two it may share with its neighbours
            if (!blanked(pcVideo(other))) _exit(3);
            pcVideo(other)[0] = 'x';
            if (pcVideo(other)[0] != 'x') _exit(4);
            _exit(0);
        }
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the shown segment not blanked, 2: the other in memory, "
                                             "3: the other not blanked when asked for, 4: blanked again";
    }
}

} // namespace
