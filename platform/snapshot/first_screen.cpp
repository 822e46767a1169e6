// The first screen's front end: the machine as a page sets it up, a host
// that ends the program at its first wait for a key, and the screen of that
// moment written out.
#include "platform/snapshot/first_screen.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/common/page_machine.h"
#include "platform/common/write_all.h"
#include "platform/machine.h"

namespace {

class FirstScreenHost final : public PcHost {
public:
    void waitForInput() override {
        PcScreen s = pcScreen();
        FirstScreenFacts facts{};
        std::memcpy(facts.mark, kFirstScreenMark, sizeof facts.mark);
        facts.rows = s.rows;
        facts.flags = uint8_t((s.blink ? kFirstScreenBlink : 0) | (s.cursorShown ? kFirstScreenCursor : 0) |
                              (s.cursorBlock ? kFirstScreenBlock : 0));
        facts.cursorRow = s.cursorRow;
        facts.cursorColumn = s.cursorColumn;
        bool written = writeAll(STDOUT_FILENO, &facts, sizeof facts) && writeAll(STDOUT_FILENO, s.cells, size_t(s.rows) * kScreenColumns * 2);
        ::_exit(written ? 0 : 1);
    }
    // A delay costs no time: only the screen after it counts.
    void sleep(uint32_t) override {} // its time passes at once
    [[noreturn]] void exit(int code) override { ::_exit(code ? code : 1); }
};

} // namespace

void writeFirstScreen(void (*program)()) {
    PcConfig config = pageMachine("");
    config.printer = "/dev/null";
    static FirstScreenHost host;
    pcReset(config, &host);
    program();
    ::_exit(1);
}
