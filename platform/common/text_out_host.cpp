#include "platform/common/text_out_host.h"

#include <string>

#include "platform/common/early_text.h"
#include "platform/common/glyphs.h"
#include "platform/machine.h"

namespace {

// The program starts as on a screen; once past its colour argument (the
// cursor is switched off next, before the index of a long text is built)
// the text goes out instead of the screen.
class TextOutHost : public PcHost {
public:
    TextOutHost(const DocumentText& text, Utf8Out out, void (*end)(int)) : text_(text), out_(out), end_(end) {}

    void observe(const PcEvent& e) override {
        if (e.kind == PcEventKind::Int10 && e.regs.ah() == 0x01) writeText(); // cursor shape
    }
    void waitForInput() override { writeText(); }
    void sleep(uint32_t) override {} // its time passes at once
    // Ended before its first wait: the colour argument's message, as text.
    [[noreturn]] void exit(int code) override {
        std::string early = earlyText<std::string>(glyphUtf8, "\n");
        out_(early.data(), early.size(), nullptr);
        finish(code);
    }

private:
    [[noreturn]] void writeText() { finish(writeTextUtf8(text_, out_, nullptr) ? 0 : 1); }
    [[noreturn]] void finish(int code) {
        end_(code);
        __builtin_trap(); // `end` does not return
    }

    DocumentText text_;
    Utf8Out out_;
    void (*end_)(int);
};

} // namespace

void runTextOut(const DocumentText& text, const char* commandTail, void (*program)(), Utf8Out out,
                void (*end)(int code)) {
    if (!text.allowed) return;
    PcConfig config;
    config.commandTail = commandTail;
    static TextOutHost* host = new TextOutHost(text, out, end);
    pcReset(config, host);
    program(); // ends through the host
    pcExit(0);
}
