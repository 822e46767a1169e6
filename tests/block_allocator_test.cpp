// The small programs' allocator, driven directly (the tests' own malloc is
// the host's): every size from the free lists and from mappings of their
// own, reuse, growth, zeroing, alignment and the refusals.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/block_allocator.h"

namespace ba = block_allocator;

namespace {

bool aligned(const void* p, size_t a) { return reinterpret_cast<uintptr_t>(p) % a == 0; }

} // namespace

TEST(BlockAllocator, EverySizeGetsAWholeAlignedBlockOfItsOwn) {
    const size_t sizes[] = {0, 1, 15, 16, 17, 31, 48, 100, 4096, 32767, 32768, 65519, 65520, 65521, 200000, 3u << 20};
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    for (int round = 0; round < 3; round++) {
        for (size_t n : sizes) {
            auto* p = static_cast<unsigned char*>(ba::allocate(n));
            ASSERT_NE(p, nullptr) << n;
            EXPECT_TRUE(aligned(p, 16)) << n;
            EXPECT_GE(ba::capacity(p), n) << n;
            std::memset(p, int(blocks.size() & 0xFF), ba::capacity(p)); // the whole capacity is the block's
            blocks.emplace_back(p, ba::capacity(p));
        }
    }
    // No block overlaps another: each still holds its own pattern.
    for (size_t i = 0; i < blocks.size(); i++) {
        for (size_t k = 0; k < blocks[i].second; k++) ASSERT_EQ(blocks[i].first[k], i & 0xFF) << i;
    }
    for (auto& b : blocks) ba::release(b.first);
    ba::release(nullptr);
}

TEST(BlockAllocator, AFreedBlockIsTakenAgainSoMemoryDoesNotGrow) {
    void* first = ba::allocate(300);
    ba::release(first);
    for (int i = 0; i < 100000; i++) {
        void* p = ba::allocate(257 + i % 200); // the same class: 512 bytes with the header
        ASSERT_EQ(p, first);
        ba::release(p);
    }
    void* big = ba::allocate(1u << 20); // a mapping of its own, given back when freed
    ba::release(big);
}

TEST(BlockAllocator, ReallocateKeepsTheBytesAndGrowsInPlaceWhileTheyFit) {
    auto* p = static_cast<char*>(ba::reallocate(nullptr, 10));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "abcdefghij", 10);
    EXPECT_EQ(ba::reallocate(p, ba::capacity(p)), p);
    auto* q = static_cast<char*>(ba::reallocate(p, 100000));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(std::memcmp(q, "abcdefghij", 10), 0);
    // A size no system gives fails and leaves the block as it was.
    EXPECT_EQ(ba::reallocate(q, SIZE_MAX - 8), nullptr);
    EXPECT_EQ(std::memcmp(q, "abcdefghij", 10), 0);
    ba::release(q);
}

TEST(BlockAllocator, ZeroedBlocksAreZeroEvenWhenReusedAndOverflowIsRefused) {
    auto* dirty = static_cast<unsigned char*>(ba::allocate(64));
    std::memset(dirty, 0xAB, 64);
    ba::release(dirty);
    auto* z = static_cast<unsigned char*>(ba::allocateZeroed(8, 8));
    ASSERT_EQ(z, dirty);
    for (int i = 0; i < 64; i++) EXPECT_EQ(z[i], 0);
    ba::release(z);
    EXPECT_EQ(ba::allocateZeroed(SIZE_MAX / 2, 3), nullptr);
    EXPECT_EQ(ba::allocate(SIZE_MAX - 100), nullptr);
}

TEST(BlockAllocator, AlignmentsUpToAPage) {
    for (size_t a : {8, 16, 32, 64, 256, 4096}) {
        void* p = ba::allocateAligned(a, 100);
        ASSERT_NE(p, nullptr) << a;
        EXPECT_TRUE(aligned(p, a)) << a;
        EXPECT_GE(ba::capacity(p), 100u);
        std::memset(p, 1, 100);
        ba::release(p);
    }
    EXPECT_EQ(ba::allocateAligned(8192, 10), nullptr);
    EXPECT_EQ(ba::allocateAligned(48, 10), nullptr);
}
