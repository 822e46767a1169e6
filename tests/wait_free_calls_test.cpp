// The screen and video calls the page leaves out of its wait instrumentation
// (platform/web/asyncify_remove.txt) must never reach one of the host's
// waits: in the page such a wait would fail at run time. Each is driven
// through every path it has, on every adapter, with a host that notes any
// wait it is asked for.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/machine.h"
#include "platform/pc.h"
#include "screen/screen.h"

namespace {

struct WatchingHost : PcHost {
    int waits = 0, observed = 0;
    void waitForInput() override { waits++; }
    void pollInput() override { waits++; }
    void deviceWait() override { waits++; }
    void sleep(uint32_t) override { waits++; }
    [[noreturn]] void exit(int) override { std::abort(); }
    void observe(const PcEvent&) override { observed++; }
};

TEST(WaitFreeCalls, TheCallsThePageLeavesUninstrumentedNeverWait) {
    for (PcAdapter adapter : {PcAdapter::Cga, PcAdapter::Mda, PcAdapter::EgaColour, PcAdapter::VgaColour,
                              PcAdapter::McgaColour}) {
        SCOPED_TRACE(int(adapter));
        WatchingHost host;
        PcConfig config;
        config.adapter = adapter;
        config.videoMode = adapter == PcAdapter::Mda ? 7 : 3;
        pcReset(config, &host);
        // Every BIOS function, with a spread of the values it reads.
        for (unsigned ah = 0; ah < 0x20; ah++)
            for (unsigned low : {0x00u, 0x03u, 0x07u, 0x10u, 0x30u, 0xFFu}) {
                Regs r;
                r.ax = uint16_t(ah << 8 | low);
                r.bx = uint16_t(low << 8 | low);
                r.cx = 0x0101;
                r.dx = 0x1850;
                int10(r);
            }
        screenVars.videoSegment = pcActiveSegment();
        for (uint16_t port : {uint16_t(0x3DA), uint16_t(0x3D8), uint16_t(0x60)}) portIn(port);
        for (bool snow : {false, true}) {
            screenVars.snowCheck = snow;
            writeAt(1, 1, 0x1F, PString("a row's words"));
            writeAt(80, 25, 0x70, PString("past the end"));
        }
        for (uint8_t cls : {uint8_t(MonoDisplay), uint8_t(CgaDisplay), uint8_t(EgaVgaDisplay)})
            for (bool blink : {false, true}) selectBit7(cls, blink);
        EXPECT_EQ(host.waits, 0);
        EXPECT_GT(host.observed, 0) << "the host's one call in them was made";
    }
}

} // namespace
