#include "ravelin/watch.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document/text_position.h"
#include "ravelin/edition_writer.h"
#include "ravelin/program_file.h"
#include "ravelin/record.h"
#include "ravelin/text_out.h"

extern char** environ;

namespace {

// The viewer's screen is no taller than the stand-in PC's video memory
// (kVideoRows of platform/pc.h, below what the creator may include).
constexpr int kViewerRowsMost = 204;

// The viewer's copy of the template for `source`, its record marked with
// the descriptor of the kept page; false with the faults in `ds`.
bool viewImage(const std::string& source, const SourceOptions& options, std::string_view templateImage, int kept,
               std::string& image, Diagnostics& ds) {
    std::string bytes, error;
    if (!readWholeFile(source, kLargestSource, "the most a source of the largest record takes", bytes, error)) {
        ds.push_back(Diagnostic{source, 1, 1, false, "cannot read the source: " + error});
        return false;
    }
    DocumentText text = readSource(bytes, source, options, ds);
    if (hasErrors(ds)) return false;
    image.assign(templateImage);
    std::string why;
    std::optional<size_t> slot;
    // The anchors' list goes along where it leaves the record's last two
    // bytes to the mark below.
    const bool listFits = needsLargeRecord(text.bytes) || text.bytes.size() + text.contents.size() + 2 <= kTextSize;
    if (makeEdition(image, RecordForm::Binary, text.bytes, text.colours, why, listFits ? text.contents : ""))
        slot = findRecord(image, why);
    if (!slot) {
        ds.push_back(Diagnostic{"ravelin", 1, 1, false, why});
        return false;
    }
    char* tail = image.data() + *slot + offsetof(DocumentImage, text) + kTextSize;
    tail[-2] = 0;
    tail[-1] = char(kept);
    return true;
}

// Starts the viewer of `image`, from memory, with the signals ravelin
// holds back given back to it. -1 when it cannot be started.
pid_t startViewer(const std::string& image, const std::string& name, const std::string& colour,
                  const sigset_t& before) {
    int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC);
    if (fd < 0 || !writeAll(fd, image.data(), image.size())) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    pid_t child = ::fork();
    if (child == 0) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        char* argv[3] = {const_cast<char*>(name.c_str()), colour.empty() ? nullptr : const_cast<char*>(colour.c_str()),
                         nullptr};
        ::fexecve(fd, argv, environ);
        _exit(127);
    }
    ::close(fd);
    return child;
}

// Where the refusal stands on the bottom row: between the status's "More.."
// or "End" on the left and its line number on the right, which the viewer
// writes again as the reader moves, over the key bar it leaves alone.
constexpr int kRefusalColumn = 9;
constexpr size_t kRefusalColumns = 66;

// The first refusal of a build (its place, the source named already) on
// the viewer's bottom row, the cursor and colours kept as they were.
void showRefusal(const Diagnostics& ds, const std::string& source) {
    std::string message;
    size_t errors = 0;
    for (const Diagnostic& d : ds) {
        if (d.warning || errors++) continue;
        message = formatDiagnostic(d);
        if (d.file == source) message.erase(0, source.size() + 1);
    }
    if (errors > 1) message += " (" + decimal((long long)errors - 1) + " more)";
    std::string shown;
    size_t columns = 0;
    for (size_t i = 0; i < message.size() && columns < kRefusalColumns; i++) {
        shown += message[i];
        if ((uint8_t(message[i]) & 0xC0) != 0x80 &&
            (i + 1 == message.size() || (uint8_t(message[i + 1]) & 0xC0) != 0x80))
            columns++;
    }
    shown.append(kRefusalColumns - columns, ' ');
    winsize ws{};
    int rows = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row ? ws.ws_row : 25;
    if (rows > kViewerRowsMost) rows = kViewerRowsMost;
    const std::string out = "\x1b" "7\x1b[" + decimal(rows) + ";" + decimal(kRefusalColumn) + "H\x1b[0;1;37;41m" +
                            shown + "\x1b[0m\x1b" "8";
    writeAll(STDOUT_FILENO, out.data(), out.size());
}

// Whether the events waiting on `watch` name the file `name` saved (or
// moved into place by an editor that saves by rename).
bool savedIn(int watch, const std::string& name) {
    bool saved = false;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        ssize_t n = ::read(watch, buf, sizeof buf);
        if (n <= 0) return saved;
        for (ssize_t at = 0; at < n;) {
            const inotify_event* e = reinterpret_cast<const inotify_event*>(buf + at);
            if (e->len && name == e->name) saved = true;
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
}

int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

} // namespace

int watchCommand(const std::string& source, const SourceOptions& options, const std::string& colour,
                 std::string_view templateImage) {
    if (!::isatty(STDOUT_FILENO))
        return refuse(source, "ravelin view shows the document on a terminal, and standard output is none: "
                              "write a program with ravelin build");
    const size_t slash = source.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : source.substr(0, slash);
    const std::string name = source.substr(slash == std::string::npos ? 0 : slash + 1);

    // The page the viewer keeps its top line in, shared with each viewer in turn.
    // Sealed at its size: the viewer maps only a descriptor sealed so, which no
    // file a reader has open is, so a record that carries the mark by design
    // or by damage can never make a viewer write into one of the reader's files.
    int kept = ::memfd_create("ravelin-view-top-line", MFD_ALLOW_SEALING);
    void* page = MAP_FAILED;
    if (kept >= 0 && kept < 256 && ::ftruncate(kept, 4096) == 0 &&
        ::fcntl(kept, F_ADD_SEALS, kKeptTopLineSeals) == 0)
        page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, kept, 0);
    if (page == MAP_FAILED) return refuse(source, std::string("cannot share the view's top line: ") + std::strerror(errno));

    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
        return refuse(source, "cannot watch " + folder + " for saves: " + std::strerror(errno));

    std::string image;
    Diagnostics ds;
    const bool built = viewImage(source, options, templateImage, kept, image, ds);
    report(ds);
    if (!built) return 1;

    // The signals come through a descriptor: the viewer's end or stop, and
    // those that end ravelin, which end the viewer first.
    sigset_t held, before;
    sigemptyset(&held);
    for (int sig : {SIGCHLD, SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, &before);
    int signals = ::signalfd(-1, &held, SFD_CLOEXEC);
    pid_t viewer = signals < 0 ? -1 : startViewer(image, name, colour, before);
    if (viewer < 0) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return refuse(source, std::string("cannot run the document: ") + std::strerror(errno));
    }

    for (;;) {
        pollfd fds[2] = {{signals, POLLIN, 0}, {watch, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info;
            if (::read(signals, &info, sizeof info) != sizeof info) continue;
            if (info.ssi_signo != SIGCHLD) {
                ::kill(viewer, int(info.ssi_signo));
                continue;
            }
            int status;
            pid_t done = ::waitpid(viewer, &status, WNOHANG | WUNTRACED);
            if (done == viewer && WIFSTOPPED(status)) {
                // The reader suspended the viewer (Ctrl-Z): the shell sees the job stop; fg goes on with both.
                ::kill(::getpid(), SIGSTOP);
            } else if (done == viewer) {
                return exitCodeOf(status);
            }
        }
        if ((fds[1].revents & POLLIN) && savedIn(watch, name)) {
            ds.clear();
            if (!viewImage(source, options, templateImage, kept, image, ds)) {
                showRefusal(ds, source);
                continue;
            }
            // The viewer gives the terminal back on SIGTERM; its last top line is in the page.
            ::kill(viewer, SIGTERM);
            int status;
            while (::waitpid(viewer, &status, 0) < 0 && errno == EINTR) {
            }
            viewer = startViewer(image, name, colour, before);
            if (viewer < 0) break;
        }
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return refuse(source, std::string("cannot run the document: ") + std::strerror(errno));
}
