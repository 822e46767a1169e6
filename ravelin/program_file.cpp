#include "ravelin/program_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The mode a new executable gets: everyone's run bit, less the umask.
mode_t executableMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0777 & ~mask;
}

// The bytes go to a temporary file beside `path`, renamed over it once
// complete, with `mode`.
bool writeReplacing(const std::string& bytes, const std::string& path, mode_t mode, std::string& error) {
    std::string temp = directoryOf(path) + "/." + baseOf(path) + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = std::strerror(saved);
    }
    return ok;
}

} // namespace

bool writeProgram(const std::string& image, size_t offset, const DocumentImage& record,
                  const std::string& path, std::string& error) {
    std::string bytes = image;
    std::memcpy(bytes.data() + offset, &record, sizeof record);
    return writeReplacing(bytes, path, executableMode(), error);
}

bool writePage(const std::string& bytes, const std::string& path, std::string& error) {
    return writeReplacing(bytes, path, executableMode() & 0666, error);
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    bytes.clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    bool ok = !std::ferror(f);
    if (!ok) error = std::strerror(errno);
    std::fclose(f);
    if (ok) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            error = "is a directory";
            ok = false;
        }
    }
    return ok;
}
