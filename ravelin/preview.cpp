#include "ravelin/preview.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "ravelin/edition_writer.h"
#include "ravelin/text_out.h"

extern char** environ;

namespace {

// The environment the document runs with: ravelin's, less ravelin's own
// variables (the templates' place, and the first-screen variable of older
// programs), which are no concern of the document's.
std::vector<char*> documentEnvironment() {
    std::vector<char*> env;
    for (char** e = environ; *e; e++) {
        std::string_view v(*e);
        if (v.starts_with("RAVELIN_TEMPLATE_DIR=") || v.starts_with("RAVELIN_FIRST_SCREEN=")) continue;
        env.push_back(*e);
    }
    env.push_back(nullptr);
    return env;
}

} // namespace

int viewCommand(const std::string& source, const SourceOptions& options, const std::string& colour,
                std::string_view templateImage) {
    if (!::isatty(STDOUT_FILENO))
        return refuse(source, "ravelin view shows the document on a terminal, and standard output is none: "
                              "write a program with ravelin build");
    std::string bytes;
    if (!readSourceFile(source, bytes)) return 1;
    Diagnostics ds;
    DocumentText text = readSource(bytes, source, options, ds);
    report(ds);
    if (hasErrors(ds)) return 1;

    std::string image(templateImage), why;
    if (!makeEdition(image, RecordForm::Binary, text.bytes, text.colours, why, text.contents))
        return refuse("ravelin", why);

    // The program runs from memory: an anonymous file, never on a disk.
    std::string name = source.substr(source.rfind('/') + 1);
    // A memory file's name takes 249 bytes (255 less "memfd:"): a longer
    // source name is cut there, before a character's continuation bytes.
    constexpr size_t kMemoryFileName = 249;
    std::string memoryName = name.substr(0, kMemoryFileName);
    if (name.size() > kMemoryFileName)
        while (!memoryName.empty() && (uint8_t(name[memoryName.size()]) & 0xC0) == 0x80) memoryName.pop_back();
    int fd = ::memfd_create(memoryName.c_str(), MFD_CLOEXEC);
    if (fd < 0) return refuse(source, std::string("cannot make the program in memory: ") + std::strerror(errno));
    if (!writeAll(fd, image.data(), image.size())) {
        int saved = errno;
        ::close(fd);
        return refuse(source, std::string("cannot make the program in memory: ") + std::strerror(saved));
    }
    char* argv[3] = {name.data(), colour.empty() ? nullptr : const_cast<char*>(colour.c_str()), nullptr};
    ::fexecve(fd, argv, documentEnvironment().data());
    int saved = errno;
    ::close(fd);
    return refuse(source, std::string("cannot run the document: ") + std::strerror(saved));
}
