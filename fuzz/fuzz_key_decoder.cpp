// The key decoder on any byte stream in any split. The events must not
// depend on how the bytes were split into reads, and once the Esc wait has
// expired nothing may be held back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

struct Seen {
    TermEvent::Kind kind;
    uint16_t word;
    bool pasted;
    int mode, value;
    bool operator==(const Seen&) const = default;
};

void drain(KeyDecoder& d, std::vector<Seen>& out, bool expired) {
    TermEvent e;
    while (d.next(e, expired)) out.push_back(Seen{e.kind, e.word, e.pasted, e.mode, e.value});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    bool utf8 = data[0] & 1, wheelControls = data[0] & 2;
    uint8_t splitSeed = data[1];
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    size_t n = size - 2;

    // Whole, in one read.
    KeyDecoder whole(utf8, wheelControls);
    std::vector<Seen> a;
    whole.feed(bytes, n);
    drain(whole, a, false);
    drain(whole, a, true);
    if (whole.waitingForMore()) std::abort();

    // Split into reads of 1 to 8 bytes, each drained as it arrives.
    KeyDecoder split(utf8, wheelControls);
    std::vector<Seen> b;
    unsigned seed = splitSeed;
    for (size_t at = 0; at < n;) {
        seed = seed * 1103515245u + 12345u;
        size_t chunk = 1 + (seed >> 16) % 8;
        if (chunk > n - at) chunk = n - at;
        split.feed(bytes + at, chunk);
        drain(split, b, false);
        at += chunk;
    }
    drain(split, b, true);
    if (split.waitingForMore()) std::abort();
    if (!(a == b)) std::abort();
    return 0;
}
