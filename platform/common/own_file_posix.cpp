#include "platform/common/own_file.h"

#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// The running image's first byte, where the loader put its ELF header and
// the program headers after it (the linker defines the symbol there).
extern "C" const char __ehdr_start[];

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RAVELIN_ADDRESS_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RAVELIN_ADDRESS_CHECKED 1
#endif

// The image's bytes as the loader laid them out, compared with a file's:
// the comparison crosses the image's objects and the gaps between them,
// which the address checker's bounds do not cover.
#ifdef RAVELIN_ADDRESS_CHECKED
__attribute__((no_sanitize("address"))) bool sameBytes(const uint8_t* file, const char* image, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (file[i] != uint8_t(image[i])) return false;
    return true;
}
#else
bool sameBytes(const uint8_t* file, const char* image, size_t n) { return std::memcmp(file, image, n) == 0; }
#endif

// Whether `file` (the first `size` bytes of a file, mapped) holds the
// running image: each of the image's read-only loaded segments, as it lies
// in memory, is the same bytes at the same place of the file. A file put at
// the start path after the kernel read it (renamed, replaced, edited)
// differs.
bool holdsRunningImage(const uint8_t* file, uint64_t size) {
    const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(__ehdr_start);
    const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(__ehdr_start + header->e_phoff);
    // The loaded segments come in address order, the first from the file's
    // first byte (the ELF header): where it lies gives the load bias.
    const ElfW(Phdr)* first = nullptr;
    for (unsigned i = 0; i < header->e_phnum; i++) {
        const ElfW(Phdr)& s = segments[i];
        if (s.p_type != PT_LOAD) continue;
        if (!first) first = &s;
        if (first->p_offset != 0) return false;
        const char* inMemory = __ehdr_start + (s.p_vaddr - first->p_vaddr);
        if (!(s.p_flags & PF_W) &&
            (s.p_offset > size || s.p_filesz > size - s.p_offset || !sameBytes(file + s.p_offset, inMemory, s.p_filesz)))
            return false;
    }
    return first != nullptr;
}

// The whole file `fd` (`size` bytes), mapped; null when it has no `length`
// bytes at `offset` or cannot be mapped.
const uint8_t* mapWhole(int fd, uint64_t offset, uint64_t length, uint64_t& size) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || length == 0 || offset > uint64_t(st.st_size) ||
        length > uint64_t(st.st_size) - offset || uint64_t(st.st_size) > SIZE_MAX / 2)
        return nullptr;
    size = uint64_t(st.st_size);
    void* at = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
    return at == MAP_FAILED ? nullptr : static_cast<const uint8_t*>(at);
}

} // namespace

const uint8_t* mapFileRange(int fd, uint64_t offset, uint64_t length, const char*& why) {
    why = nullptr;
    uint64_t size;
    const uint8_t* file = mapWhole(fd, offset, length, size);
    return file ? file + offset : nullptr;
}

const uint8_t* mapOwnFileFrom(const char* kernelPath, const char* startPath, uint64_t offset, uint64_t length,
                              const char*& why) {
    // The kernel's link opens the file it runs even when it has been renamed
    // or is a memory file. The start path may name another file by now, so
    // it serves only when it holds the running image.
    why = "its own file cannot be opened without /proc";
    int fd = kernelPath ? ::open(kernelPath, O_RDONLY | O_CLOEXEC) : -1;
    const bool byStartPath = fd < 0;
    if (byStartPath && startPath) fd = ::open(startPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    why = nullptr;
    uint64_t size = 0;
    const uint8_t* file = mapWhole(fd, offset, length, size);
    ::close(fd);
    if (file && byStartPath && !holdsRunningImage(file, size)) {
        why = "the file it was started from is not the running program";
        return nullptr;
    }
    return file ? file + offset : nullptr;
}

const uint8_t* mapOwnFile(uint64_t offset, uint64_t length, const char*& why) {
    return mapOwnFileFrom("/proc/self/exe", reinterpret_cast<const char*>(getauxval(AT_EXECFN)), offset, length, why);
}
