// The compiled terminfo format: a header of six little-endian 16-bit
// counts, the names, the booleans (then a pad byte to an even offset),
// the numbers (16-bit, or 32-bit in the extended format), then the string
// offsets and the string table.
#include "platform/terminal/terminfo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kLegacyMagic = 0432;   // numbers are 16-bit
constexpr int kExtendedMagic = 01036; // numbers are 32-bit
constexpr int kColorsIndex = 13;      // max_colors among the numbers
constexpr int kBceIndex = 28;         // back_color_erase among the booleans
constexpr int kRepeatIndex = 121;     // repeat_char among the strings
constexpr int kSmcupIndex = 28;       // enter_ca_mode
constexpr int kRmcupIndex = 40;       // exit_ca_mode
constexpr size_t kMaxEntry = 65536;   // larger than any real entry

int16_t short16(const uint8_t* p) { return int16_t(p[0] | p[1] << 8); }

// Up to `cap` bytes of the regular file at `path`. Anything else there (a
// named pipe, a terminal, a link to one) is as if missing: opened without
// waiting and never read, so that it cannot hold the program's start.
bool readRegularFile(const char* path, uint8_t* buf, size_t cap, size_t& n) {
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    n = 0;
    while (regular && n < cap) {
        ssize_t got = ::read(fd, buf + n, cap - n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        n += size_t(got);
    }
    ::close(fd);
    return regular;
}

// The directory a name's entry lies in: the first character, or its hex
// code (file systems that fold case use that form).
bool readEntry(const std::string& dir, const char* term, TerminfoEntry& out) {
    const char* digits = "0123456789abcdef";
    const auto first = uint8_t(term[0]);
    const char hex[3] = {digits[first >> 4], digits[first & 15], 0};
    for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
        std::string path = dir + "/" + sub + "/" + term;
        static uint8_t buf[kMaxEntry];
        size_t n = 0;
        if (readRegularFile(path.c_str(), buf, sizeof buf, n) && parseTerminfo(buf, n, out)) return true;
    }
    return false;
}

// The string capability `index`, or null when the entry has none.
const char* stringAt(const uint8_t* b, size_t stringsAt, int strings, size_t tableAt, int table, int index) {
    if (index >= strings) return nullptr;
    int offset = short16(b + stringsAt + size_t(index) * 2);
    if (offset < 0 || offset >= table) return nullptr;
    const char* s = reinterpret_cast<const char*>(b + tableAt + offset);
    return std::memchr(s, 0, size_t(table - offset)) ? s : nullptr;
}

// The string holds CSI n t, with or without parameters after n. (A loop of
// its own: strstr would bring a kilobyte and more into every program.)
bool holdsWindowOp(const char* s, const char* n) {
    if (!s) return false;
    const size_t len = std::strlen(n);
    for (; *s; s++) {
        if (s[0] != '\x1b' || s[1] != '[' || std::strncmp(s + 2, n, len) != 0) continue;
        const char* p = s + 2 + len;
        if (*p != ';' && *p != 't') continue; // 22, not 220
        while (*p == ';' || (*p >= '0' && *p <= '9')) p++;
        if (*p == 't') return true;
    }
    return false;
}

} // namespace

bool parseTerminfo(const uint8_t* b, size_t n, TerminfoEntry& out) {
    if (n < 12) return false;
    int magic = short16(b);
    if (magic != kLegacyMagic && magic != kExtendedMagic) return false;
    const size_t numberSize = magic == kExtendedMagic ? 4 : 2;
    int nameSize = short16(b + 2), bools = short16(b + 4), numbers = short16(b + 6), strings = short16(b + 8),
        table = short16(b + 10);
    if (nameSize < 0 || bools < 0 || numbers < 0 || strings < 0 || table < 0) return false;
    size_t at = 12 + size_t(nameSize) + size_t(bools);
    if (at % 2) at++;
    const size_t numbersAt = at, stringsAt = numbersAt + size_t(numbers) * numberSize;
    const size_t tableAt = stringsAt + size_t(strings) * 2;
    if (tableAt + size_t(table) > n) return false;

    TerminfoEntry e;
    if (numbers > kColorsIndex) {
        const uint8_t* p = b + numbersAt + kColorsIndex * numberSize;
        int32_t v = numberSize == 4 ? int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                              uint32_t(p[3]) << 24)
                                    : short16(p);
        e.colors = v >= 0 ? int(v) : -1; // -1 absent, -2 cancelled
    }
    if (bools > kBceIndex) e.backgroundErase = b[12 + nameSize + kBceIndex] == 1;
    e.repeat = stringAt(b, stringsAt, strings, tableAt, table, kRepeatIndex) != nullptr;
    const char* smcup = stringAt(b, stringsAt, strings, tableAt, table, kSmcupIndex);
    e.alternateScreen = smcup != nullptr;
    e.titleStack = holdsWindowOp(smcup, "22") &&
                   holdsWindowOp(stringAt(b, stringsAt, strings, tableAt, table, kRmcupIndex), "23");
    out = e;
    return true;
}

bool findTerminfo(const char* term, const TerminfoPaths& paths, TerminfoEntry& out) {
    if (!term || !*term || term[0] == '.' || std::strchr(term, '/') || std::strlen(term) > 255) return false;
    if (isSet(paths.terminfo) && readEntry(paths.terminfo, term, out)) return true;
    if (isSet(paths.home) && readEntry(std::string(paths.home) + "/.terminfo", term, out)) return true;
    if (isSet(paths.terminfoDirs)) {
        std::string dirs = paths.terminfoDirs;
        for (size_t start = 0; start <= dirs.size();) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            if (end > start && readEntry(dirs.substr(start, end - start), term, out)) return true;
            start = end + 1;
        }
    }
    for (const char* const* d = paths.system; d && *d; d++)
        if (readEntry(*d, term, out)) return true;
    return false;
}
