/*
 * Maps each target to its template viewer, finds the directory the templates are in, and decides
 * whether a file may serve as one. loadTemplate ties this together: the native target takes the
 * carried image, while another goes through templateDirectory, then untrustedFile on the open
 * descriptor, then templateFault on the bytes, then the digest. The fault functions share one
 * convention, where an empty string means acceptance and any other text is the reason for refusal.
 * targetOfImage reuses the ELF and PE checks to classify a file without looking at its record.
 */
#include "ravelin/targets.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "document/control_codes.h"
#include "ravelin/program_file.h"
#include "ravelin/record.h"
#include "ravelin/record_block.h"
#include "ravelin/sha256.h"
#include "ravelin/text_out.h"

namespace {

constexpr Target kTargets[] = {
    {"linux-x86_64", "viewer-linux-x86_64", RecordForm::Binary, "-x86_64"},
    {"linux-arm64", "viewer-linux-arm64", RecordForm::Binary, "-arm64"},
    {"windows", "viewer-windows.exe", RecordForm::Binary, ".exe"},
    {"web", "viewer-web.html", RecordForm::Page, ".html"},
};

#if defined(__aarch64__)
constexpr std::string_view kNative = "linux-arm64";
#else
// Every processor other than AArch64 lands here.
constexpr std::string_view kNative = "linux-x86_64";
#endif

} // namespace

const Target* findTarget(std::string_view name) {
    for (const Target& t : kTargets)
        if (name == t.name) return &t;
    return nullptr;
}

// The dereference relies on both possible values of kNative being names in kTargets; renaming a
// row there means changing kNative too.
const Target& nativeTarget() { return *findTarget(kNative); }

std::string targetNames() {
    std::string names;
    for (const Target& t : kTargets) names += std::string(names.empty() ? "" : ", ") + t.name;
    return names;
}

bool templateDirectory(std::string& dir, std::string& error, bool* chosen) {
    const char* set = std::getenv("RAVELIN_TEMPLATE_DIR");
    // An empty variable counts as unset, and this is stored before the absolute path check, so it
    // can be true even when the call fails.
    if (chosen) *chosen = set && *set;
    if (set && *set) {
        dir = set;
        if (dir[0] == '/') return true;
        error = "RAVELIN_TEMPLATE_DIR is " + dir + ", not an absolute path";
        return false;
    }
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0 || exe[0] != '/') {
        error = std::string("ravelin cannot find its own file (/proc/self/exe: ") +
                (n < 0 ? std::strerror(errno) : "no path") +
                "), so not the templates beside it; set RAVELIN_TEMPLATE_DIR to their directory";
        return false;
    }
    // readlink writes no terminating NUL, so the length comes from n. "/usr/bin/ravelin" is cut to
    // "/usr/bin/" and becomes "/usr/bin/../lib/ravelin".
    dir.assign(exe, size_t(n));
    dir.erase(dir.rfind('/') + 1);
    dir += "../lib/ravelin";
    return true;
}

std::string untrustedFile(int fd, const std::string& path) {
    char real[PATH_MAX];
    if (!realpath(path.c_str(), real)) return std::string("its real path cannot be found: ") + std::strerror(errno);
    // Device and inode must agree between the descriptor and the resolved path; otherwise the
    // ownership checks below, which go by path, would describe a different file from the one being
    // read.
    struct stat opened, named;
    if (fstat(fd, &opened) != 0 || stat(real, &named) != 0 || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino)
        return "it was moved while it was opened";
    const uid_t me = geteuid();
    const gid_t myGroup = getegid();
    std::string p = real;
    // Climbs from the file to the root: "/a/b", "/a", "/". The path is already resolved, so each
    // step is a real folder, and one bad folder anywhere above the file is enough to refuse it.
    for (bool file = true;; file = false) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0) return p + ": " + std::strerror(errno);
        const char* what = file ? "the template" : "the folder ";
        std::string folder = file ? "" : p;
        if (st.st_uid != 0 && st.st_uid != me)
            return std::string(what) + folder + " belongs to user " + decimal((long long)st.st_uid) +
                   ", neither root nor you";
        // With mode 0775, a folder of group 50 is refused for a user of group 1000, but accepted
        // if its group is 0 or 1000.
        bool groupWrites = (st.st_mode & S_IWGRP) && st.st_gid != 0 && st.st_gid != myGroup;
        bool othersWrite = st.st_mode & S_IWOTH;
        // The sticky bit excuses folders only; a template that others can write is refused
        // whatever its mode says besides.
        bool sticky = !file && (st.st_mode & S_ISVTX);
        if ((groupWrites || othersWrite) && !sticky)
            return std::string(what) + folder + " can be written by others";
        if (p == "/") return "";
        size_t slash = p.rfind('/');
        p.resize(slash == 0 ? 1 : slash); // "/a" goes up to "/"
    }
}

namespace {

// The casts stop a byte such as 0x86 from being sign-extended: 0x64 0x86 gives 0x8664. Callers
// must have checked that the bytes exist.
unsigned le16(std::string_view b, size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }
uint32_t le32(std::string_view b, size_t at) { return le16(b, at) | uint32_t(le16(b, at + 2)) << 16; }

// Why `image` is no ELF program for the processor `machine` (e_machine).
std::string elfFault(std::string_view image, unsigned machine, const char* processor) {
    // The literal is split because the E would otherwise be read as part of the hex escape.
    if (image.size() < 64 || image.substr(0, 4) != "\x7f" "ELF")
        return std::string("it is not a Linux program (ELF) for ") + processor;
    if (image[4] != 2 || image[5] != 1) return "it is not a 64-bit little-endian ELF program";
    unsigned type = le16(image, 16);
    // Type 2 is a fixed-address executable, 3 a position-independent one.
    if (type != 2 && type != 3) return "it is an ELF file but no program";
    if (le16(image, 18) != machine)
        return "it is an ELF program for machine " + decimal((long long)le16(image, 18)) + ", not for " + processor;
    return "";
}

std::string peFault(std::string_view image) {
    const char* no = "it is not a Windows program (PE) for x86-64";
    if (image.size() < 64 || image.substr(0, 2) != "MZ") return no;
    uint32_t pe = le32(image, 0x3C);
    // The size is at least 64 here, so the subtraction cannot wrap, whereas adding to a huge pe
    // could. Six bytes cover the signature and the machine field. The explicit length 4 keeps the
    // two NULs in the comparison.
    if (pe > image.size() - 6 || image.substr(pe, 4) != std::string_view("PE\0\0", 4)) return no;
    if (le16(image, pe + 4) != 0x8664)
        return "it is a Windows program for machine 0x" + hexDigits(le16(image, pe + 4), 4) + ", not for x86-64";
    return "";
}

std::string pageFault(std::string_view image) {
    size_t start = image.find_first_not_of(" \t\r\n");
    // 15 is the length of the doctype compared below; a blank or empty image yields an empty head
    // and is refused.
    std::string_view head = image.substr(start == std::string_view::npos ? image.size() : start, 15);
    std::string lower(head);
    for (char& c : lower) c = char(std::tolower(uint8_t(c)));
    if (lower != "<!doctype html>") return "it is not an HTML page";
    std::string why;
    std::optional<std::pair<size_t, size_t>> block = findRecordBlock(image, why);
    if (!block) return "it is no template page: " + why;
    if (!isPage(image)) return "its first script element is not its record block, where a page holds it";
    // Equal bounds mean that nothing stands inside the block.
    if (block->second != block->first) return "its record block is not empty, as a template's is";
    return "";
}

} // namespace

const Target* targetOfImage(std::string_view image) {
    if (elfFault(image, 62, "x86-64").empty()) return findTarget("linux-x86_64");
    if (elfFault(image, 183, "AArch64").empty()) return findTarget("linux-arm64");
    if (peFault(image).empty()) return findTarget("windows");
    if (isPage(image)) return findTarget("web");
    return nullptr;
}

std::string templateFault(const Target& target, std::string_view image) {
    if (target.form == RecordForm::Page) return pageFault(image);
    std::string_view name = target.name;
    std::string fault = name == "windows"       ? peFault(image)
                        : name == "linux-arm64" ? elfFault(image, 183, "AArch64")
                                                : elfFault(image, 62, "x86-64");
    if (!fault.empty()) return fault;
    std::string why;
    std::string bytes(image);
    std::optional<size_t> at = findRecord(bytes, why);
    if (!at) return "it carries no record: " + why;
    // Built the same way as a real record, from the shortest text, a line end and the trailing
    // blank, so the byte comparison also catches a viewer that already holds a document or other
    // colours.
    DocumentImage empty = fillRecord(std::string{char(LineEnd), ' '}, kDefaultColours);
    DocumentImage record = recordAt(bytes, *at);
    if (std::memcmp(&record, &empty, sizeof record) != 0) return "its record is not the empty record of a template";
    return "";
}

bool loadTemplate(const Target& target, std::string_view carried, const char* sha256, std::string& image,
                  std::string& path, std::string& error) {
    path.clear();
    if (target.name == kNative) {
        image = std::string(carried);
        return true;
    }
    std::string dir;
    bool chosen = false;
    if (!templateDirectory(dir, error, &chosen)) return false;
    // A null digest skips the SHA-256 comparison below; the ownership and form checks still apply.
    if (chosen) sha256 = nullptr; // templates of one's own choosing, such as another build's
    path = dir + "/" + target.templateFile;
    auto vet = [](int fd, const std::string& file) {
        std::string why = untrustedFile(fd, file);
        // An empty reason must stay empty, since a prefix alone would turn acceptance into
        // refusal.
        return why.empty() ? why : "refused: " + why;
    };
    if (!readWholeFile(path, kLargestProgram, "far more than any template", image, error, vet)) return false;
    error = templateFault(target, image);
    if (error.empty() && sha256 && sha256Hex(image) != sha256)
        error = "it is not the template this ravelin was built with (its SHA-256 differs)";
    if (error.empty()) return true;
    error = "refused: " + error;
    // Drops the bytes already read, so a refused template does not reach the caller through image.
    image.clear();
    return false;
}
