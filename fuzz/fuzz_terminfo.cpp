// The terminfo reader on any entry: the parser on the bytes, and the lookup
// that reads them from an entry's file. Both must agree, and what they give
// must be a number of colours the front end can take.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/terminal/terminfo.h"

namespace {

// One directory for all inputs, holding x/xfuzz, rewritten for each. Kept in
// a plain array: a std::string would be destroyed before the exit handler
// that removes the directory runs.
char gDirectory[] = "/tmp/ravelin-fuzz-terminfo-XXXXXX";

void removeEntryDirectory() {
    const std::string d = gDirectory;
    unlink((d + "/x/xfuzz").c_str());
    rmdir((d + "/x").c_str());
    rmdir(d.c_str());
}

std::string entryDirectory() {
    static const bool made = [] {
        if (!mkdtemp(gDirectory)) std::abort();
        mkdir((std::string(gDirectory) + "/x").c_str(), 0755);
        std::atexit(removeEntryDirectory);
        return true;
    }();
    (void)made;
    return gDirectory;
}

bool writeEntry(const std::string& path, const uint8_t* data, size_t size) {
    std::string temp = path + ".new";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    ok = std::fclose(f) == 0 && ok;
    return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TerminfoEntry parsed;
    bool parsedOk = parseTerminfo(data, size, parsed);
    if (parsedOk && parsed.colors < -1) std::abort();

    const std::string dir = entryDirectory();
    if (!writeEntry(dir + "/x/xfuzz", data, size)) std::abort();
    static const char* const kNone[] = {nullptr};
    TerminfoPaths paths;
    paths.terminfo = dir.c_str();
    paths.system = kNone;
    TerminfoEntry found;
    bool foundOk = findTerminfo("xfuzz", paths, found);
    // The reader takes at most 64 KiB of an entry, as the parser is given here.
    if (size <= 65536 && (foundOk != parsedOk || (foundOk && (found.colors != parsed.colors ||
                                                              found.repeat != parsed.repeat))))
        std::abort();
    return 0;
}
