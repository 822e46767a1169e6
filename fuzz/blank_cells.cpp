/*
 * ORs together each eight-byte group's difference from four blank cells, so one changed bit leaves
 * a nonzero result.
 */
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzzing {

bool blank(const uint8_t* cells, size_t bytes) {
    uint64_t all = 0;
    for (size_t at = 0; at + 8 <= bytes; at += 8) {
        uint64_t v;
        std::memcpy(&v, cells + at, 8);
        all |= v ^ 0x0720072007200720ull;
    }
    return all == 0;
}

} // namespace fuzzing
