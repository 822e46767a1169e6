#include "platform/common/own_file.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

const uint8_t* mapOwnFile(uint64_t offset, uint64_t length) {
    // /proc/self/exe opens the file the kernel runs even when it has been
    // renamed or is a memory file; AT_EXECFN serves where /proc is missing.
    int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const char* path = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
        if (path) fd = ::open(path, O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || length == 0 || offset > uint64_t(st.st_size) ||
        length > uint64_t(st.st_size) - offset || length > SIZE_MAX - 65536) {
        ::close(fd);
        return nullptr;
    }
    const uint64_t page = getauxval(AT_PAGESZ);
    const uint64_t base = offset - offset % page;
    void* at = ::mmap(nullptr, size_t(length + (offset - base)), PROT_READ, MAP_PRIVATE, fd, off_t(base));
    ::close(fd);
    if (at == MAP_FAILED) return nullptr;
    return static_cast<const uint8_t*>(at) + (offset - base);
}
