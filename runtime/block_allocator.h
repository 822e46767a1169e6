// The small programs' memory allocator, in place of the C library's: the
// programs allocate a few dozen small blocks (the terminal front end's
// strings and buffers, kept from frame to frame) and ravelin a few large
// ones (a file's bytes), so a free list per power-of-two size and a mapping
// of its own for each large block serve them in a few hundred bytes of code.
// Single-threaded, as the programs are.
#pragma once

#include <stddef.h>

namespace block_allocator {

// The largest block served from the free lists; larger blocks get a mapping
// of their own, given back to the system when freed.
constexpr size_t kLargestListed = 32768;

// As malloc, free, calloc, realloc and aligned_alloc: null when the system
// has no memory to give (or the size overflows); alignments up to the page
// size of 4096 bytes.
void* allocate(size_t n);
void release(void* p);
void* allocateZeroed(size_t count, size_t size);
void* reallocate(void* p, size_t n);
void* allocateAligned(size_t alignment, size_t n);
// The bytes a block can hold: at least what was asked.
size_t capacity(const void* p);

} // namespace block_allocator
