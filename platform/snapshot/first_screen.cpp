// The first screen's front end: the machine as a page sets it up, a host
// that ends the program at its first wait for a key, and the screen of that
// moment written out.
#include "platform/snapshot/first_screen.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/common/page_machine.h"
#include "platform/machine.h"

namespace {

bool writeAll(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(STDOUT_FILENO, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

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
        bool written = writeAll(&facts, sizeof facts) && writeAll(s.cells, size_t(s.rows) * kScreenColumns * 2);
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
