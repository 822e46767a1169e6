#include "ravelin/page_screen.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/cp437.h"
#include "platform/snapshot/first_screen.h"
#include "ravelin/deflate.h"
#include "ravelin/edition_writer.h"
#include "ravelin/page_text.h"
#include "ravelin/record_block.h"
#include "ravelin/text_out.h"

namespace {

constexpr size_t kRows = 25;
constexpr size_t kScreenBytes = sizeof(FirstScreenFacts) + kRows * 80 * 2;

// Runs `program` (the first-screen program with its record) from memory,
// with no environment: nothing of the reader's reaches it. Its own image is
// its standard input, where it maps a large record from. Its output, or ""
// when it does not end well within ten seconds with a whole screen.
std::string runForFirstScreen(const std::string& program) {
    int image = ::memfd_create("first-screen", MFD_CLOEXEC);
    if (image < 0) return "";
    int out[2];
    if (!writeAll(image, program.data(), program.size()) || ::pipe2(out, O_CLOEXEC) != 0) {
        ::close(image);
        return "";
    }
    char* env[] = {nullptr};
    char name[] = "first-screen";
    char* argv[] = {name, nullptr};
    pid_t pid = ::fork();
    if (pid == 0) {
        int none = ::open("/dev/null", O_RDWR);
        if (none < 0 || ::dup2(image, STDIN_FILENO) < 0 || ::dup2(out[1], STDOUT_FILENO) < 0 ||
            ::dup2(none, STDERR_FILENO) < 0)
            ::_exit(127);
        ::alarm(10); // kept across the exec: a program that never waits is ended
        ::fexecve(image, argv, env);
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(image);
    std::string bytes;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || bytes.size() + size_t(n) > kScreenBytes + 1) break;
        bytes.append(buffer, size_t(n));
    }
    ::close(out[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    return bytes;
}

unsigned background(uint8_t attr, bool blink) { return blink ? (attr >> 4) & 7 : attr >> 4; }

// One run of cells of one attribute, as the page writes it.
void appendRun(std::string& row, uint8_t attr, const std::string& text, bool blink) {
    row += "<span class=\"f" + decimal(attr & 15) + " b" + decimal(background(attr, blink)) +
           (blink && (attr & 0x80) ? " k" : "") + "\">" + htmlText(text) + "</span>";
}

// A background from column `from` up to `to`.
struct BackgroundRun {
    unsigned colour, from, to;
};

// The row's style: its backgrounds under its text, as the page writes them.
std::string rowBackground(const std::vector<BackgroundRun>& runs) {
    if (runs.size() == 1) return "background: var(--b" + decimal(runs[0].colour) + ")";
    std::string style = "background: linear-gradient(90deg";
    for (const BackgroundRun& b : runs)
        style += ", var(--b" + decimal(b.colour) + ") " + decimal(b.from) + "ch " + decimal(b.to) + "ch";
    return style + ")";
}

} // namespace

std::string firstScreenRows(std::string_view firstScreenProgram, const std::string& text, const uint8_t colours[3]) {
    std::string program(firstScreenProgram), why;
    if (program.empty() || !makeEdition(program, RecordForm::Binary, text, colours, why)) return "";
    const std::string screen = runForFirstScreen(program);
    FirstScreenFacts facts;
    if (screen.size() != kScreenBytes) return "";
    std::memcpy(&facts, screen.data(), sizeof facts);
    if (std::memcmp(facts.mark, kFirstScreenMark, sizeof facts.mark) != 0 || facts.rows != kRows) return "";
    const bool blink = facts.flags & kFirstScreenBlink;
    const uint8_t* cells = reinterpret_cast<const uint8_t*>(screen.data()) + sizeof facts;
    std::string rows;
    for (size_t r = 0; r < kRows; r++) {
        std::string row, run;
        std::vector<BackgroundRun> backs;
        int runAttr = -1;
        for (unsigned c = 0; c < 80; c++) {
            uint8_t code = cells[(r * 80 + c) * 2], attr = cells[(r * 80 + c) * 2 + 1];
            if (attr != runAttr) {
                if (runAttr >= 0) appendRun(row, uint8_t(runAttr), run, blink);
                run.clear();
                runAttr = attr;
                if (backs.empty() || backs.back().colour != background(attr, blink)) {
                    if (!backs.empty()) backs.back().to = c;
                    backs.push_back({background(attr, blink), c, 80});
                }
            }
            appendUtf8(run, cp437::shownGlyph(code));
        }
        appendRun(row, uint8_t(runAttr), run, blink);
        rows += "<div class=\"row\" style=\"" + rowBackground(backs) + "\">" + row + "</div>";
    }
    return rows;
}

void fillPageScreen(std::string& page, const std::string& rows) {
    if (rows.empty()) return;
    // Deflated: the markup of 25 rows is mostly the same few tags.
    const std::string packed = deflated(rows);
    replaceBetween(page, kPageScreenStart, kPageScreenEnd,
                   base64Of(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()));
}
