#include "ravelin/targets.h"

#include <cstdlib>
#include <unistd.h>

#include "ravelin/program_file.h"

namespace {

constexpr Target kTargets[] = {
    {"linux-x86_64", "viewer-linux-x86_64", RecordForm::Binary, ""},
    {"linux-arm64", "viewer-linux-arm64", RecordForm::Binary, ""},
    {"windows", "viewer-windows.exe", RecordForm::Binary, ".exe"},
    {"web", "viewer-web.html", RecordForm::Page, ".html"},
};

#if defined(__aarch64__)
constexpr std::string_view kNative = "linux-arm64";
#else
constexpr std::string_view kNative = "linux-x86_64";
#endif

} // namespace

const Target* findTarget(std::string_view name) {
    for (const Target& t : kTargets)
        if (name == t.name) return &t;
    return nullptr;
}

const Target& nativeTarget() { return *findTarget(kNative); }

std::string targetNames() {
    std::string names;
    for (const Target& t : kTargets) names += std::string(names.empty() ? "" : ", ") + t.name;
    return names;
}

std::string templateDirectory() {
    const char* set = std::getenv("RAVELIN_TEMPLATE_DIR");
    if (set && *set) return set;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "lib/ravelin";
    std::string dir(exe, size_t(n));
    dir.erase(dir.rfind('/') + 1);
    return dir + "../lib/ravelin";
}

bool loadTemplate(const Target& target, std::string_view carried, std::string& image, std::string& path,
                  std::string& error) {
    path.clear();
    if (target.name == kNative) {
        image = std::string(carried);
        return true;
    }
    path = templateDirectory() + "/" + target.templateFile;
    return readWholeFile(path, kLargestProgram, "far more than any template", image, error);
}
