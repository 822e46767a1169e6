#include "ravelin/page_screen.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/snapshot/first_screen.h"
#include "ravelin/deflate.h"
#include "ravelin/edition_writer.h"
#include "ravelin/page_text.h"
#include "ravelin/text_out.h"

namespace {

constexpr size_t kRows = 25;
// The facts, then two bytes for each cell: 25 * 80 * 2 = 4000 bytes after them.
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

} // namespace

std::string firstScreenCells(std::string_view firstScreenProgram, const std::string& text, const uint8_t colours[3]) {
    std::string program(firstScreenProgram), why;
    if (program.empty() || !makeEdition(program, RecordForm::Binary, text, colours, why)) return "";
    const std::string screen = runForFirstScreen(program);
    FirstScreenFacts facts;
    if (screen.size() != kScreenBytes) return "";
    std::memcpy(&facts, screen.data(), sizeof facts);
    if (std::memcmp(facts.mark, kFirstScreenMark, sizeof facts.mark) != 0 || facts.rows != kRows) return "";
    const uint8_t* cells = reinterpret_cast<const uint8_t*>(screen.data()) + sizeof facts;
    constexpr size_t kCells = kRows * 80;
    // The codes, then the attributes: each half deflates better alone.
    std::string carried(1 + 2 * kCells, '\0');
    carried[0] = char(facts.flags & kFirstScreenBlink);
    bool used[256] = {};
    for (size_t i = 0; i < kCells; i++) {
        carried[1 + i] = char(cells[2 * i]);
        carried[1 + kCells + i] = char(cells[2 * i + 1]);
        used[cells[2 * i]] = true;
    }
    for (unsigned code = 0; code < 256; code++) {
        if (!used[code] || (code >= 0x20 && code < 0x7F)) continue;
        appendUtf8(carried, char32_t(code));
        appendUtf8(carried, cp437::shownGlyph(uint8_t(code)));
    }
    return carried;
}

void fillPageScreen(std::string& page, const std::string& cells) {
    if (cells.empty()) return;
    replaceBetween(page, kPageScreenStart, kPageScreenEnd, sevenBitText(deflated(cells)));
}
