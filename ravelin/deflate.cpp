/*
 * Packs bytes into a single block of dynamic Huffman codes and unpacks zlib streams of stored,
 * fixed or dynamic blocks. Packing runs in two passes: the data first becomes a list of literals
 * and matches, then the counts of that list give code lengths, the lengths give canonical codes,
 * and BitWriter puts out the tables before the symbols. Unpacking rebuilds the same codes from
 * their lengths alone, so canonicalCodes and makeCode have to number symbols alike. The base and
 * extra-bit tables serve both directions. Each failure while reading ends in an empty result,
 * never in partial output.
 */
#include "ravelin/deflate.h"

#include <algorithm>
#include <vector>

namespace {

// A length is its base plus the extra bits read after the code. The last entry gives 258 a code of
// its own with no extra bits.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,    49,    65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The largest distance the tables express is 24577 + 8191 = 32768, which is kWindow; a wider
// window would need distances that have no code.
constexpr size_t kWindow = 32768, kMinMatch = 3, kMaxMatch = 258, kMaxChain = 128;

// Both sums are reduced at each byte, so neither can overflow. For the single byte 97, a = 98 and
// b = 98, giving 0x00620062. No bytes at all give 1.
uint32_t adler32(std::string_view data) {
    uint32_t a = 1, b = 0;
    for (unsigned char c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// Bits from the lowest up, as deflate packs them.
class BitWriter {
public:
    // Fewer than 8 bits are held between calls, so 32 more always fit in the 64. `value` must have
    // no bits set at or above `count`, since they would be mixed into whatever is written next.
    void bits(uint32_t value, int count) {
        held_ |= uint64_t(value) << count_;
        count_ += count;
        while (count_ >= 8) {
            out_ += char(held_ & 0xFF);
            held_ >>= 8;
            count_ -= 8;
        }
    }
    // A Huffman code, whose bits go from its highest.
    void code(uint32_t value, int length) {
        // The bits are turned round because bits() sends the lowest first: the code 110 of length
        // 3 goes in as 011, and the reader meets 1, 1, 0.
        uint32_t reversed = 0;
        for (int i = 0; i < length; i++) reversed |= ((value >> i) & 1) << (length - 1 - i);
        bits(reversed, length);
    }
    // The last byte is filled up with zero bits, so that what follows the block starts on a whole
    // byte.
    std::string finish() {
        if (count_) out_ += char(held_ & 0xFF);
        held_ = count_ = 0;
        return std::move(out_);
    }

private:
    std::string out_;
    uint64_t held_ = 0;
    int count_ = 0;
};

// Huffman code lengths of at most `limit` bits for symbols that come
// `count` times each (0: no code). Where the tree grows deeper than the
// limit, the counts are halved (each kept at 1 or more) until it does not.
// A lone symbol gets a code of 1 bit, as a decoder needs one.
std::vector<uint8_t> codeLengths(std::vector<uint32_t> count, int limit) {
    // `count` is taken by value because the halving below changes it. Counts 1, 1, 2 give lengths
    // 2, 2, 1: the two ones are joined into a 2, which is then joined with the other 2.
    const size_t n = count.size();
    std::vector<uint8_t> lengths(n, 0);
    for (;;) {
        // The tree's nodes: leaves first, then the joins, each with its parent.
        std::vector<uint64_t> weight;
        std::vector<size_t> parent, live;
        std::vector<size_t> leafOf;
        for (size_t i = 0; i < n; i++)
            if (count[i]) {
                // Leaves are the first nodes pushed, so leaf k is node k; the depth walk below
                // relies on it.
                leafOf.push_back(i);
                weight.push_back(count[i]);
                parent.push_back(0);
                live.push_back(weight.size() - 1);
            }
        if (leafOf.empty()) return lengths;
        if (leafOf.size() == 1) {
            lengths[leafOf[0]] = 1;
            return lengths;
        }
        while (live.size() > 1) {
            // Heaviest first, so the two lightest nodes can be popped off the back.
            std::sort(live.begin(), live.end(), [&](size_t a, size_t b) { return weight[a] > weight[b]; });
            size_t a = live.back();
            live.pop_back();
            size_t b = live.back();
            live.pop_back();
            weight.push_back(weight[a] + weight[b]);
            parent.push_back(0);
            parent[a] = parent[b] = weight.size() - 1;
            live.push_back(weight.size() - 1);
        }
        const size_t root = live[0];
        int deepest = 0;
        for (size_t k = 0; k < leafOf.size(); k++) {
            int depth = 0;
            for (size_t at = k; at != root; at = parent[at]) depth++;
            lengths[leafOf[k]] = uint8_t(std::min(depth, 255));
            deepest = std::max(deepest, depth);
        }
        if (deepest <= limit) return lengths;
        // Halving flattens the differences between counts. At worst all become 1 and the tree is
        // balanced: at most 9 deep for 286 symbols and 5 for 19, within the limits of 15 and 7
        // used here, so the loop ends.
        for (uint32_t& c : count)
            if (c) c = std::max<uint32_t>(1, c / 2);
    }
}

// The canonical codes of the lengths, as deflate assigns them.
std::vector<uint16_t> canonicalCodes(const std::vector<uint8_t>& lengths) {
    // Lengths must be below 16. Shorter codes come first, and equal lengths are numbered in symbol
    // order: lengths 2, 2, 1 give the codes 10, 11 and 0.
    uint16_t count[16] = {}, next[16] = {};
    for (uint8_t l : lengths) count[l]++;
    // Symbols without a code must not shift the first code of length 1.
    count[0] = 0;
    for (int len = 1, code = 0; len < 16; len++) {
        code = (code + count[len - 1]) << 1;
        next[len] = uint16_t(code);
    }
    std::vector<uint16_t> codes(lengths.size(), 0);
    for (size_t i = 0; i < lengths.size(); i++)
        if (lengths[i]) codes[i] = next[lengths[i]]++;
    return codes;
}

class BitReader {
public:
    explicit BitReader(std::string_view in) : in_(in) {}
    // False once the stream is cut short.
    bool bits(int count, uint32_t& value) {
        // Bytes are taken only when needed, so fewer than 8 bits are left over after a call.
        // toByte() therefore drops nothing but the rest of the current byte, and at_ already
        // stands on the next one. A count of 0 reads nothing and gives 0.
        while (count_ < count) {
            if (at_ >= in_.size()) return false;
            held_ |= uint32_t(uint8_t(in_[at_++])) << count_;
            count_ += 8;
        }
        value = held_ & ((1u << count) - 1);
        held_ = count ? held_ >> count : held_;
        count_ -= count;
        return true;
    }
    void toByte() { held_ = count_ = 0; }
    size_t at() const { return at_; }
    void skip(size_t n) { at_ += n; }
    std::string_view rest() const { return in_.substr(at_); }

private:
    std::string_view in_;
    size_t at_ = 0;
    uint32_t held_ = 0;
    int count_ = 0;
};

// A canonical code from its lengths: how many codes of each length, and the
// symbols in the order of their codes.
struct Code {
    uint16_t count[16] = {};
    std::vector<uint16_t> symbols;
};

// Expects a fresh Code, as the counts are added to what is there. Lengths that leave codes unused
// are accepted, which the lone 1-bit code of codeLengths needs, and so is a set with no codes at
// all.
bool makeCode(const uint8_t* lengths, size_t n, Code& code) {
    uint16_t next[16] = {};
    code.symbols.assign(n, 0);
    for (size_t i = 0; i < n; i++) code.count[lengths[i]]++;
    code.count[0] = 0;
    // An oversubscribed set of lengths is no code.
    int left = 1;
    // `left` is the number of codes still free at this length. Three codes of 1 bit give 2 - 3 =
    // -1 and are refused.
    for (int len = 1; len < 16; len++) {
        left = left * 2 - code.count[len];
        if (left < 0) return false;
    }
    // Where each length's symbols begin in `symbols`: after those of all shorter lengths.
    for (int len = 1; len < 15; len++) next[len + 1] = uint16_t(next[len] + code.count[len]);
    for (size_t i = 0; i < n; i++)
        if (lengths[i]) code.symbols[next[lengths[i]]++] = uint16_t(i);
    return true;
}

// Takes one bit at a time, highest first. `first` is the lowest code of the current length and
// `index` the number of symbols with shorter codes. With lengths 2, 2, 1 the bits 1, 1 fail at
// length 1, then give value 3 against first 2, so the entry at 1 + 3 - 2 = 2, which is symbol 1.
// False when the input ends or 15 bits match no code.
bool symbol(BitReader& r, const Code& code, unsigned& out) {
    int value = 0, first = 0, index = 0;
    for (int len = 1; len < 16; len++) {
        uint32_t bit;
        if (!r.bits(1, bit)) return false;
        value |= int(bit);
        if (value - first < code.count[len]) {
            out = code.symbols[size_t(index + value - first)];
            return true;
        }
        index += code.count[len];
        first = (first + code.count[len]) << 1;
        value <<= 1;
    }
    return false;
}

// Appends the blocks' bytes to `out` until one is marked last. A match may reach back into earlier
// blocks, since distances are measured against the whole of `out`.
bool inflateBlocks(BitReader& r, std::string& out) {
    for (uint32_t last = 0; !last;) {
        uint32_t type;
        if (!r.bits(1, last) || !r.bits(2, type) || type == 3) return false;
        if (type == 0) {
            r.toByte();
            std::string_view rest = r.rest();
            if (rest.size() < 4) return false;
            // A stored block has its length, low byte first, then the same length with its bits
            // inverted; both must agree before the bytes are taken.
            size_t n = uint8_t(rest[0]) | size_t(uint8_t(rest[1])) << 8;
            size_t check = uint8_t(rest[2]) | size_t(uint8_t(rest[3])) << 8;
            if ((n ^ 0xFFFF) != check || rest.size() < 4 + n) return false;
            out.append(rest.substr(4, n));
            r.skip(4 + n);
            continue;
        }
        // Room for the most the header fields can ask for: 257 + 31 literal and length codes and 1
        // + 31 distance codes make 320.
        uint8_t lengths[320] = {};
        size_t literals = 288, distances = 30;
        if (type == 1) {
            for (size_t i = 0; i < 288; i++) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
            for (size_t i = 288; i < 318; i++) lengths[i] = 5;
        } else {
            static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
            uint32_t l, d, c;
            if (!r.bits(5, l) || !r.bits(5, d) || !r.bits(4, c)) return false;
            literals = l + 257;
            distances = d + 1;
            uint8_t sizes[19] = {};
            for (uint32_t i = 0; i < c + 4; i++) {
                uint32_t v;
                if (!r.bits(3, v)) return false;
                sizes[kOrder[i]] = uint8_t(v);
            }
            Code sizeCode;
            if (!makeCode(sizes, 19, sizeCode)) return false;
            // Both sets of lengths are read as one row, so a repeat may run from the first into
            // the second.
            for (size_t i = 0; i < literals + distances;) {
                unsigned s;
                if (!symbol(r, sizeCode, s)) return false;
                if (s < 16) {
                    lengths[i++] = uint8_t(s);
                    continue;
                }
                uint32_t repeat;
                if (!r.bits(s == 16 ? 2 : s == 17 ? 3 : 7, repeat)) return false;
                repeat += s == 18 ? 11 : 3;
                // A repeat of the last length needs one before it.
                if (s == 16 && i == 0) return false;
                uint8_t value = s == 16 ? lengths[i - 1] : 0;
                if (i + repeat > literals + distances) return false;
                while (repeat--) lengths[i++] = value;
            }
        }
        Code lit, dist;
        if (!makeCode(lengths, literals, lit) || !makeCode(lengths + literals, distances, dist)) return false;
        for (;;) {
            unsigned s;
            if (!symbol(r, lit, s)) return false;
            if (s < 256) {
                out += char(s);
                continue;
            }
            if (s == 256) break;
            // The fixed code has lengths for 286 and 287 too, and a dynamic one may define
            // distances 30 and 31; none has an entry in the tables.
            if (s > 285) return false;
            uint32_t extra, ds, dextra;
            if (!r.bits(kLengthExtra[s - 257], extra) || !symbol(r, dist, ds) || ds > 29 ||
                !r.bits(kDistanceExtra[ds], dextra))
                return false;
            size_t length = kLengthBase[s - 257] + extra, back = kDistanceBase[ds] + dextra;
            if (back > out.size()) return false;
            // Byte by byte, because the source may overlap what is being written: after "ab",
            // distance 2 and length 4 give "ababab".
            for (size_t k = 0; k < length; k++) out += out[out.size() - back];
        }
    }
    return true;
}

} // namespace

std::string deflated(std::string_view data) {
    // The matches, as symbols: a literal or length code with its extra bits
    // and, for a length, its distance code and extra bits.
    struct Symbol {
        uint16_t code, extra;
        uint8_t distanceCode;
        uint16_t distanceExtra;
    };
    std::vector<Symbol> symbols;
    symbols.reserve(data.size() + 1);
    // The last place each 3-byte string was seen, and before that.
    std::vector<int32_t> head(1 << 15, -1), previous(data.size(), -1);
    // Different strings can share a slot. That costs only time, as longest() compares the bytes
    // themselves.
    auto hash = [&](size_t i) {
        return ((uint8_t(data[i]) << 10) ^ (uint8_t(data[i + 1]) << 5) ^ uint8_t(data[i + 2])) & 0x7FFF;
    };
    auto insert = [&](size_t i) {
        if (i + kMinMatch > data.size()) return;
        uint32_t h = hash(i);
        previous[i] = head[h];
        head[h] = int32_t(i);
    };
    auto longest = [&](size_t i, size_t& length, size_t& distance) {
        length = distance = 0;
        if (i + kMinMatch > data.size()) return;
        size_t limit = std::min(kMaxMatch, data.size() - i), chain = 0;
        // Chains run from the nearest place to the farthest, so the first one outside the window
        // ends the search. Of equally long matches the nearest is kept.
        for (int32_t at = head[hash(i)]; at >= 0 && i - size_t(at) <= kWindow && chain < kMaxChain;
             at = previous[size_t(at)], chain++) {
            size_t n = 0;
            while (n < limit && data[size_t(at) + n] == data[i + n]) n++;
            if (n > length) {
                length = n;
                distance = i - size_t(at);
                if (n == limit) break;
            }
        }
    };
    for (size_t i = 0; i < data.size();) {
        size_t length, distance;
        longest(i, length, distance);
        // Only after the search at i, which would otherwise find i itself at distance 0, and
        // before the one at i + 1, which may match at distance 1.
        insert(i);
        if (length >= kMinMatch && i + 1 < data.size()) {
            // A longer match one byte on is worth a literal first.
            size_t nextLength, nextDistance;
            longest(i + 1, nextLength, nextDistance);
            if (nextLength > length) length = 0;
        }
        if (length < kMinMatch) {
            symbols.push_back({uint8_t(data[i]), 0, 0, 0});
            i++;
            continue;
        }
        // The last base not above the value: length 20 gives code 269 with extra 1, and distance
        // 100 gives code 13 with extra 3.
        int l = 28;
        while (kLengthBase[l] > length) l--;
        int d = 29;
        while (kDistanceBase[d] > distance) d--;
        symbols.push_back({uint16_t(257 + l), uint16_t(length - kLengthBase[l]), uint8_t(d),
                           uint16_t(distance - kDistanceBase[d])});
        // Places inside the match are entered too, so later matches can begin there; i is in
        // already.
        for (size_t k = 1; k < length; k++) insert(i + k);
        i += length;
    }
    symbols.push_back({256, 0, 0, 0});

    // One block of dynamic codes: the lengths of the codes from how often
    // each symbol comes.
    std::vector<uint32_t> litCount(286, 0), distCount(30, 0);
    for (const Symbol& s : symbols) {
        litCount[s.code]++;
        if (s.code > 256) distCount[s.distanceCode]++;
    }
    std::vector<uint8_t> litLengths = codeLengths(litCount, 15), distLengths = codeLengths(distCount, 15);
    // Trailing unused codes are left off, down to the 257 and 1 that the header's fields can
    // express at least.
    size_t literals = 286, distances = 30;
    while (literals > 257 && !litLengths[literals - 1]) literals--;
    while (distances > 1 && !distLengths[distances - 1]) distances--;
    // The two codes' lengths in a row, runs written as repeats (16: the last
    // length 3..6 times, 17: 3..10 zeros, 18: 11..138 zeros).
    std::vector<uint8_t> all(litLengths.begin(), litLengths.begin() + long(literals));
    all.insert(all.end(), distLengths.begin(), distLengths.begin() + long(distances));
    struct Run {
        uint8_t symbol, extra;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < all.size();) {
        size_t n = 1;
        while (i + n < all.size() && all[i + n] == all[i]) n++;
        // A run longer than one symbol can hold is continued by the next round. Five equal lengths
        // become the length and a 16 with extra 1, its four repeats. For empty data the row is 256
        // zeros, a 1 and a 0, written as 138 zeros, 118 zeros, 1 and 0.
        if (all[i] == 0 && n >= 3) {
            n = std::min<size_t>(n, 138);
            runs.push_back(n >= 11 ? Run{18, uint8_t(n - 11)} : Run{17, uint8_t(n - 3)});
        } else if (all[i] != 0 && n >= 4) {
            n = std::min<size_t>(n, 7);
            runs.push_back({all[i], 0});
            runs.push_back({16, uint8_t(n - 4)});
        } else {
            n = 1;
            runs.push_back({all[i], 0});
        }
        i += n;
    }
    std::vector<uint32_t> sizeCount(19, 0);
    for (const Run& r : runs) sizeCount[r.symbol]++;
    // At most 7, as each of these lengths is written in 3 bits.
    std::vector<uint8_t> sizeLengths = codeLengths(sizeCount, 7);
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    size_t sizes = 19;
    while (sizes > 4 && !sizeLengths[kOrder[sizes - 1]]) sizes--;

    std::vector<uint16_t> litCodes = canonicalCodes(litLengths), distCodes = canonicalCodes(distLengths),
                          sizeCodes = canonicalCodes(sizeLengths);
    BitWriter w;
    // The two header bytes read as one number, 0x7801 = 30721 = 31 * 991, and inflated() requires
    // a multiple of 31.
    w.bits(0x78, 8);
    w.bits(0x01, 8);
    w.bits(1, 1); // the last block
    w.bits(2, 2); // of dynamic codes
    w.bits(uint32_t(literals - 257), 5);
    w.bits(uint32_t(distances - 1), 5);
    w.bits(uint32_t(sizes - 4), 4);
    for (size_t i = 0; i < sizes; i++) w.bits(sizeLengths[kOrder[i]], 3);
    for (const Run& r : runs) {
        w.code(sizeCodes[r.symbol], sizeLengths[r.symbol]);
        if (r.symbol >= 16) w.bits(r.extra, r.symbol == 16 ? 2 : r.symbol == 17 ? 3 : 7);
    }
    for (const Symbol& s : symbols) {
        w.code(litCodes[s.code], litLengths[s.code]);
        if (s.code <= 256) continue;
        w.bits(s.extra, kLengthExtra[s.code - 257]);
        w.code(distCodes[s.distanceCode], distLengths[s.distanceCode]);
        w.bits(s.distanceExtra, kDistanceExtra[s.distanceCode]);
    }
    std::string out = w.finish();
    uint32_t check = adler32(data);
    // Highest byte first, unlike the bits of the block.
    for (int shift = 24; shift >= 0; shift -= 8) out += char((check >> shift) & 0xFF);
    return out;
}

std::optional<std::string> inflated(std::string_view stream) {
    // Two header bytes and four of check are the least a stream can have.
    if (stream.size() < 6) return std::nullopt;
    uint8_t method = uint8_t(stream[0]), flags = uint8_t(stream[1]);
    if ((method & 15) != 8 || (method >> 4) > 7 || (method * 256 + flags) % 31 != 0 || (flags & 0x20))
        return std::nullopt;
    BitReader r(stream.substr(2));
    std::string out;
    if (!inflateBlocks(r, out)) return std::nullopt;
    // Its check, and nothing after it.
    std::string_view rest = r.rest();
    // The reader has already moved past the byte holding the block's last bits, so exactly the
    // check must remain.
    if (rest.size() != 4) return std::nullopt;
    uint32_t check = 0;
    for (int i = 0; i < 4; i++) check = (check << 8) | uint8_t(rest[size_t(i)]);
    if (check != adler32(out)) return std::nullopt;
    return out;
}
