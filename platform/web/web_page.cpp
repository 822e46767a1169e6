// The host that joins the stand-in PC to the page: it hands the screen to
// the page's script where the program waits, takes the key presses the
// script has collected, passes the printer's jobs and the files written to
// the page (the print dialog, downloads), and ends the program in the page.
// The waits suspend the WebAssembly code (ASYNCIFY) until the page has
// something for it, so the system's waiting places stay as they are.
#include "platform/web/web_page.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/page_files.h"
#include "platform/common/glyphs.h"
#include "platform/common/page_machine.h"
#include "platform/web/page_keys.h"

// The page's side: the methods of the script's `Ravelin` object.
EM_JS(void, jsShow, (const uint8_t* cells, int rows, int blink, int cursor, int cursorRow, int cursorColumn,
                     int cursorBlock),
      { Ravelin.show(HEAPU8.subarray(cells, cells + rows * 160), rows, blink, cursor, cursorRow, cursorColumn,
                     cursorBlock); });
EM_ASYNC_JS(void, jsWait, (int ms), { await Ravelin.wait(ms); });
EM_JS(int, jsTakeInput, (), { return Ravelin.takeInput(); });
EM_JS(int, jsRows, (), { return Ravelin.rows(); });
EM_JS(int, jsWantedRows, (), { return Ravelin.wantedRows(); });
// The 256 glyphs from their NUL-padded slots (glyphUtf8Table): no glyph
// is empty or holds a NUL, and every slot ends in one, so the NULs part them.
EM_JS(void, jsGlyphs, (const char* table, int size), {
    var text = new TextDecoder().decode(HEAPU8.subarray(table, table + 256 * size));
    Ravelin.glyphs(text.split(String.fromCharCode(0)).filter(function(glyph) { return glyph; }));
});
EM_JS(void, jsPrint, (const uint8_t* bytes, int n), { Ravelin.print(HEAPU8.slice(bytes, bytes + n)); });
EM_JS(void, jsDownload, (const char* name, const uint8_t* bytes, int n),
      { Ravelin.download(UTF8ToString(name), HEAPU8.slice(bytes, bytes + n)); });
EM_JS(int, jsCommandTail, (char* out, int size), { return stringToUTF8(Ravelin.commandTail(), out, size); });
// The block is ASCII (the page makes it so): its characters are its bytes,
// copied in one call.
EM_JS(int, jsRecordBlock, (char* out, int size), {
    var text = Ravelin.recordBlock();
    if (text.length >= size) return text.length;
    new TextEncoder().encodeInto(text, HEAPU8.subarray(out, out + text.length));
    HEAPU8[out + text.length] = 0;
    return text.length;
});
EM_ASYNC_JS(void, jsRefuse, (const char* message), {
    Ravelin.refused(UTF8ToString(message));
    await new Promise(function() {}); // nothing more to run
});
EM_ASYNC_JS(void, jsEnd, (int code), {
    Ravelin.ended(code);
    await new Promise(function() {}); // the program is over: it never resumes
});

namespace {

// A program that works without waiting (a print job) lets the page take
// keys this often, so that Esc can reach it.
constexpr double kYieldMs = 50;

class WebHost : public PcHost {
public:
    void waitForInput() override {
        present();
        while (!pcInputWaiting() && !resized_) wait(-1);
        resized_ = false;
    }

    void sleep(uint32_t ms) override {
        present();
        wait(int(ms));
    }

    void pollInput() override {
        if (emscripten_get_now() - lastYieldMs_ >= kYieldMs) wait(0);
    }

    void deviceWait() override {
        present();
        pollInput();
    }

    [[noreturn]] void exit(int code) override {
        present();
        jsEnd(code);
        __builtin_unreachable();
    }

    void observe(const PcEvent& e) override {
        if (e.kind != PcEventKind::FileWrite) return;
        const DosHandle* h = pcDosHandle(e.port);
        const char* path = h ? pageFilePath(h->fd) : nullptr;
        if (!path) return;
        for (const std::string& p : written_)
            if (p == path) return;
        written_.push_back(path);
    }

private:
    // The page has the keys typed meanwhile; the time to the next yield
    // counts from here, so that a key's work after a wait runs through
    // without one.
    void wait(int ms) {
        jsWait(ms);
        lastYieldMs_ = emscripten_get_now();
        takeInput();
        // A window turned on a phone asks for other rows: the key loop
        // re-lays the page at its next turn, as on a terminal.
        const int rows = jsWantedRows();
        if (rows != pcScreen().rows && rows != wantedRows_) {
            pcDisplayResized(rows);
            wantedRows_ = rows;
            resized_ = true;
        }
    }

    void present() {
        handOverJobs();
        PcScreen s = pcScreen();
        pcTakeScrolls(); // the page draws every cell anew
        jsShow(s.cells, s.rows, s.blink, s.cursorShown, s.cursorRow, s.cursorColumn, s.cursorBlock);
    }

    void takeInput() {
        for (int input; (input = jsTakeInput()) >= 0;) {
            uint32_t in = uint32_t(input);
            if (pageInputKind(in) == kPageBreak) {
                pcPressBreak();
                continue;
            }
            uint16_t word = pageKey(in);
            if (word) pcPushKey(word);
        }
    }

    // A finished print job goes to the page's print dialog; a file written
    // and closed goes to the reader as a download, byte for byte, under the
    // name typed. The file stays in the page, so that a second job to the
    // same name finds it there as the program expects.
    void handOverJobs() {
        bool printerOpen = false, fileOpen = false;
        for (uint16_t handle = kFirstDosHandle; handle < kFirstDosHandle + kDosHandles; handle++) {
            const DosHandle* h = pcDosHandle(handle);
            if (!h) continue;
            if (h->printer) printerOpen = true;
            else fileOpen = true;
        }
        size_t size = 0;
        const uint8_t* bytes = pageFileBytes(kPagePrinterFile, size);
        if (!printerOpen && bytes && size) {
            jsPrint(bytes, int(size));
            pageFileRemove(kPagePrinterFile);
        }
        if (fileOpen) return;
        for (const std::string& path : written_) {
            if (!(bytes = pageFileBytes(path.c_str(), size))) continue;
            std::string root = std::string(kPageFileRoot) + "/";
            std::string name = path.compare(0, root.size(), root) == 0 ? path.substr(root.size())
                                                                       : path.substr(path.rfind('/') + 1);
            jsDownload(name.c_str(), bytes, int(size));
        }
        written_.clear();
    }

    // From the start: the first screen comes before any yield.
    double lastYieldMs_ = emscripten_get_now();
    std::vector<std::string> written_; // files written since the last hand-over
    int wantedRows_ = 0;               // the rows last asked of the machine
    bool resized_ = false;             // ... since the last wait for a key ended
};

} // namespace

size_t readPageRecordBlock(char* to, size_t size) { return size_t(jsRecordBlock(to, int(size))); }

void refuseOnPage(const char* message) {
    jsRefuse(message);
    __builtin_unreachable();
}

void runOnPage(void (*program)()) {
    jsGlyphs(glyphUtf8Table(), int(kGlyphUtf8Size));

    static char tail[kCommandTailSize];
    jsCommandTail(tail, sizeof tail);
    PcConfig config = pageMachine(tail);
    // A phone held upright gives the screen more rows than 25.
    const int rows = jsRows();
    if (rows > 25 && rows <= kVideoRows) config.rows = uint8_t(rows);
    config.printer = kPagePrinterFile;
    config.fileRoot = kPageFileRoot;
    static WebHost host;
    pcReset(config, &host);
    program(); // ends through the host's exit
    pcExit(0);
}
