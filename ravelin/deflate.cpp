#include "ravelin/deflate.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,    49,    65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr size_t kWindow = 32768, kMinMatch = 3, kMaxMatch = 258, kMaxChain = 128;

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
        uint32_t reversed = 0;
        for (int i = 0; i < length; i++) reversed |= ((value >> i) & 1) << (length - 1 - i);
        bits(reversed, length);
    }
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

// The fixed literal and length codes.
void literalCode(BitWriter& w, unsigned symbol) {
    if (symbol < 144) w.code(0x30 + symbol, 8);
    else if (symbol < 256) w.code(0x190 + symbol - 144, 9);
    else if (symbol < 280) w.code(symbol - 256, 7);
    else w.code(0xC0 + symbol - 280, 8);
}

void matchCode(BitWriter& w, size_t length, size_t distance) {
    int l = 28;
    while (kLengthBase[l] > length) l--;
    literalCode(w, 257 + unsigned(l));
    w.bits(uint32_t(length - kLengthBase[l]), kLengthExtra[l]);
    int d = 29;
    while (kDistanceBase[d] > distance) d--;
    w.code(uint32_t(d), 5);
    w.bits(uint32_t(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

class BitReader {
public:
    explicit BitReader(std::string_view in) : in_(in) {}
    // False once the stream is cut short.
    bool bits(int count, uint32_t& value) {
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

bool makeCode(const uint8_t* lengths, size_t n, Code& code) {
    uint16_t next[16] = {};
    code.symbols.assign(n, 0);
    for (size_t i = 0; i < n; i++) code.count[lengths[i]]++;
    code.count[0] = 0;
    // An oversubscribed set of lengths is no code.
    int left = 1;
    for (int len = 1; len < 16; len++) {
        left = left * 2 - code.count[len];
        if (left < 0) return false;
    }
    for (int len = 1; len < 15; len++) next[len + 1] = uint16_t(next[len] + code.count[len]);
    for (size_t i = 0; i < n; i++)
        if (lengths[i]) code.symbols[next[lengths[i]]++] = uint16_t(i);
    return true;
}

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

bool inflateBlocks(BitReader& r, std::string& out) {
    for (uint32_t last = 0; !last;) {
        uint32_t type;
        if (!r.bits(1, last) || !r.bits(2, type) || type == 3) return false;
        if (type == 0) {
            r.toByte();
            std::string_view rest = r.rest();
            if (rest.size() < 4) return false;
            size_t n = uint8_t(rest[0]) | size_t(uint8_t(rest[1])) << 8;
            size_t check = uint8_t(rest[2]) | size_t(uint8_t(rest[3])) << 8;
            if ((n ^ 0xFFFF) != check || rest.size() < 4 + n) return false;
            out.append(rest.substr(4, n));
            r.skip(4 + n);
            continue;
        }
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
            if (s > 285) return false;
            uint32_t extra, ds, dextra;
            if (!r.bits(kLengthExtra[s - 257], extra) || !symbol(r, dist, ds) || ds > 29 ||
                !r.bits(kDistanceExtra[ds], dextra))
                return false;
            size_t length = kLengthBase[s - 257] + extra, back = kDistanceBase[ds] + dextra;
            if (back > out.size()) return false;
            for (size_t k = 0; k < length; k++) out += out[out.size() - back];
        }
    }
    return true;
}

} // namespace

std::string deflated(std::string_view data) {
    BitWriter w;
    w.bits(0x78, 8);
    w.bits(0x01, 8);
    w.bits(1, 1); // the last block
    w.bits(1, 2); // of fixed codes
    // The last place each 3-byte string was seen, and before that.
    std::vector<int32_t> head(1 << 15, -1), previous(data.size(), -1);
    auto hash = [&](size_t i) {
        return ((uint8_t(data[i]) << 10) ^ (uint8_t(data[i + 1]) << 5) ^ uint8_t(data[i + 2])) & 0x7FFF;
    };
    auto insert = [&](size_t i) {
        if (i + kMinMatch > data.size()) return;
        uint32_t h = hash(i);
        previous[i] = head[h];
        head[h] = int32_t(i);
    };
    for (size_t i = 0; i < data.size();) {
        size_t bestLength = 0, bestDistance = 0;
        if (i + kMinMatch <= data.size()) {
            size_t limit = std::min(kMaxMatch, data.size() - i), chain = 0;
            for (int32_t at = head[hash(i)]; at >= 0 && i - size_t(at) <= kWindow && chain < kMaxChain;
                 at = previous[size_t(at)], chain++) {
                size_t n = 0;
                while (n < limit && data[size_t(at) + n] == data[i + n]) n++;
                if (n > bestLength) {
                    bestLength = n;
                    bestDistance = i - size_t(at);
                    if (n == limit) break;
                }
            }
        }
        if (bestLength >= kMinMatch) {
            matchCode(w, bestLength, bestDistance);
            for (size_t k = 0; k < bestLength; k++) insert(i + k);
            i += bestLength;
        } else {
            literalCode(w, uint8_t(data[i]));
            insert(i);
            i++;
        }
    }
    literalCode(w, 256);
    std::string out = w.finish();
    uint32_t check = adler32(data);
    for (int shift = 24; shift >= 0; shift -= 8) out += char((check >> shift) & 0xFF);
    return out;
}

std::optional<std::string> inflated(std::string_view stream) {
    if (stream.size() < 6) return std::nullopt;
    uint8_t method = uint8_t(stream[0]), flags = uint8_t(stream[1]);
    if ((method & 15) != 8 || (method >> 4) > 7 || (method * 256 + flags) % 31 != 0 || (flags & 0x20))
        return std::nullopt;
    BitReader r(stream.substr(2));
    std::string out;
    if (!inflateBlocks(r, out)) return std::nullopt;
    std::string_view rest = r.rest();
    if (rest.size() < 4) return std::nullopt;
    uint32_t check = 0;
    for (int i = 0; i < 4; i++) check = (check << 8) | uint8_t(rest[size_t(i)]);
    if (check != adler32(out)) return std::nullopt;
    return out;
}
