// The runtime of the small programs, in place of a compiled C++ library
// and of the C library's allocator: malloc and its kin over the block
// allocator (runtime/block_allocator.h, far smaller than musl's), and
// operator new and delete over them. The programs are built without
// exceptions, so a failed allocation cannot be thrown: it is said on
// standard error and ends the program (abort, which the terminal front
// end's signal handling turns into a restored terminal).
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <new>

#include "runtime/block_allocator.h"

// musl takes these in place of its own malloc when a program defines them.
extern "C" {
void* malloc(size_t n) {
    void* p = block_allocator::allocate(n);
    if (!p) errno = ENOMEM;
    return p;
}
void free(void* p) { block_allocator::release(p); }
void* calloc(size_t count, size_t size) {
    void* p = block_allocator::allocateZeroed(count, size);
    if (!p) errno = ENOMEM;
    return p;
}
void* realloc(void* p, size_t n) {
    void* q = block_allocator::reallocate(p, n);
    if (!q) errno = ENOMEM;
    return q;
}
void* aligned_alloc(size_t alignment, size_t n) {
    void* p = block_allocator::allocateAligned(alignment, n);
    if (!p) errno = ENOMEM;
    return p;
}
size_t malloc_usable_size(void* p) { return p ? block_allocator::capacity(p) : 0; }
// musl's own calloc for its insides (atexit past its first handlers): over
// the same allocator, so that musl's simple allocator is not linked too.
void* __libc_calloc(size_t count, size_t size) { return calloc(count, size); }
}

namespace {

template <size_t N>
[[noreturn]] void fail(const char (&message)[N]) {
    ssize_t ignored = write(STDERR_FILENO, message, N - 1);
    (void)ignored;
    abort();
}

void* allocate(size_t n, size_t alignment) {
    if (n == 0) n = 1;
    if (alignment <= alignof(max_align_t)) return malloc(n);
    n = (n + alignment - 1) / alignment * alignment; // aligned_alloc wants a multiple
    return aligned_alloc(alignment, n);
}

} // namespace

void* operator new(size_t n) {
    void* p = allocate(n, 0);
    if (!p) fail("out of memory\n");
    return p;
}
void* operator new(size_t n, std::align_val_t a) {
    void* p = allocate(n, size_t(a));
    if (!p) fail("out of memory\n");
    return p;
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new[](size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return allocate(n, 0); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return allocate(n, 0); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { free(p); }

// A call of a pure virtual function (through an object being built or
// destroyed) is a fault of the program.
extern "C" [[noreturn]] void __cxa_pure_virtual() { fail("pure virtual function called\n"); }
