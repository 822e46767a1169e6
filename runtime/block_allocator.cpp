// Blocks of 32, 64, ... 65536 bytes, header included, each size with its
// own free list, carved from mappings of 128 KiB; larger or page-aligned
// blocks are mappings of their own. A block's 16-byte header holds its
// size class, or for a mapping its length and where it begins.
#include "runtime/block_allocator.h"

#include <string.h>
#include <sys/mman.h>

namespace block_allocator {
namespace {

constexpr size_t kHeader = 16;     // keeps every block 16-byte aligned
constexpr size_t kSmallest = 32;   // the block of class 0, header included
constexpr int kClasses = 12;       // 32 << 11 = 65536
constexpr size_t kChunk = 128 << 10;
constexpr size_t kPage = 4096;
constexpr size_t kMapped = 1;      // in a header's first word: the block is a mapping

static_assert(kSmallest << (kClasses - 1) == 2 * kLargestListed, "the listed classes end at 64 KiB");

struct Header {
    size_t word;   // the class, or the mapping's length | kMapped
    size_t offset; // of a mapping: from its first byte to the block's
};

struct FreeBlock {
    FreeBlock* next;
};

FreeBlock* freeLists[kClasses];
char* carveAt;
char* carveEnd;

Header* headerOf(const void* p) { return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) - kHeader); }

void* map(size_t length) {
    void* m = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return m == MAP_FAILED ? nullptr : m;
}

// A mapping of its own for n bytes at an alignment of at most a page.
void* allocateMapped(size_t n, size_t alignment) {
    size_t front = alignment > kHeader ? alignment : kHeader;
    if (n > size_t(-1) - front - kPage) return nullptr;
    size_t length = (front + n + kPage - 1) & ~(kPage - 1);
    char* base = static_cast<char*>(map(length));
    if (!base) return nullptr;
    char* p = base + front;
    *headerOf(p) = Header{length | kMapped, front};
    return p;
}

int classOf(size_t total) {
    int c = 0;
    while ((kSmallest << c) < total) c++;
    return c;
}

} // namespace

void* allocate(size_t n) {
    if (n > kLargestListed * 2 - kHeader) return allocateMapped(n, kHeader);
    int c = classOf(n + kHeader);
    char* block;
    if (FreeBlock* f = freeLists[c]) {
        freeLists[c] = f->next;
        block = reinterpret_cast<char*>(f) - kHeader;
    } else {
        size_t size = kSmallest << c;
        if (size_t(carveEnd - carveAt) < size) {
            carveAt = static_cast<char*>(map(kChunk));
            if (!carveAt) {
                carveEnd = nullptr;
                return nullptr;
            }
            carveEnd = carveAt + kChunk;
        }
        block = carveAt;
        carveAt += size;
    }
    reinterpret_cast<Header*>(block)->word = size_t(c) << 1;
    return block + kHeader;
}

void release(void* p) {
    if (!p) return;
    Header* h = headerOf(p);
    if (h->word & kMapped) {
        munmap(static_cast<char*>(p) - h->offset, h->word & ~kMapped);
        return;
    }
    FreeBlock* f = static_cast<FreeBlock*>(p);
    size_t c = h->word >> 1;
    f->next = freeLists[c];
    freeLists[c] = f;
}

size_t capacity(const void* p) {
    const Header* h = headerOf(p);
    if (h->word & kMapped) return (h->word & ~kMapped) - h->offset;
    return (kSmallest << (h->word >> 1)) - kHeader;
}

void* allocateZeroed(size_t count, size_t size) {
    size_t n;
    if (__builtin_mul_overflow(count, size, &n)) return nullptr;
    void* p = allocate(n);
    if (p) memset(p, 0, n);
    return p;
}

void* reallocate(void* p, size_t n) {
    if (!p) return allocate(n);
    size_t had = capacity(p);
    if (n <= had) return p;
    void* q = allocate(n);
    if (!q) return nullptr; // p stays as it was
    memcpy(q, p, had);
    release(p);
    return q;
}

void* allocateAligned(size_t alignment, size_t n) {
    if (alignment <= kHeader) return allocate(n);
    if (alignment > kPage || (alignment & (alignment - 1))) return nullptr;
    return allocateMapped(n, alignment);
}

} // namespace block_allocator
