#pragma once
// Finds the places in a block where a pair of bytes from a set starts: the
// first byte of the pair, then the byte after it. Nibble tables and SIMD
// shuffles look at both bytes of 64 places at once where the processor has
// them (SSSE3 or AVX2); elsewhere a bit table, byte by byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tovrik {

class PairSet {
public:
    PairSet();
    // The pair (first, second); add_first: first followed by any byte.
    void add(unsigned char first, unsigned char second);
    void add_first(unsigned char first);
    bool contains(unsigned char first, unsigned char second) const {
        const unsigned pair = unsigned{first} << 8 | second;
        return (pairs_[pair >> 6] >> (pair & 63) & 1) != 0;
    }
    bool empty() const { return empty_; }

    // Calls f(position) for every place in text where a pair of the set starts
    // (the last byte counts when some pair of the set starts with it, whatever
    // followed), in rising order; f returns where to go on looking (position
    // + 1, or further on to skip).
    template <class F>
    void for_each_in(std::string_view text, F&& f) const;

private:
    // Places among the 64 at p (bit i for p[i] and p[i + 1]) where a pair of
    // the set may start; may report others too, which callers check. Reads
    // p[0] to p[64].
    std::uint64_t candidates64(const unsigned char* p) const;
    bool starts_at(const unsigned char* data, std::size_t size, std::size_t at) const {
        return at + 1 < size ? contains(data[at], data[at + 1]) : firsts_[data[at]];
    }

    std::vector<std::uint64_t> pairs_;  // bit (first << 8 | second)
    std::array<bool, 256> firsts_{};
    bool empty_ = true;
    // A pair may be in the set when, for some bucket bit, the nibble tables of
    // both its bytes have it: bucket = the first byte's high nibble, mod 8.
    alignas(32) std::array<std::uint8_t, 32> firstLow_{}, firstHigh_{}, secondLow_{}, secondHigh_{};
};

template <class F>
void PairSet::for_each_in(std::string_view text, F&& f) const {
    if (empty_) return;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i + 65 <= size) {
        std::uint64_t bits = candidates64(data + i);
        std::size_t resume = i + 64;
        while (bits) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(bits));
            bits &= bits - 1;
            if (!contains(data[at], data[at + 1])) continue;
            const std::size_t from = f(at);
            if (from > at + 1) {  // skip: drop the bits below `from`, or leave this chunk
                if (from >= i + 64) {
                    resume = from;
                    break;
                }
                bits &= ~std::uint64_t{0} << (from - i);
            }
        }
        i = resume;
    }
    while (i < size) {
        if (starts_at(data, size, i)) i = f(i);
        else ++i;
    }
}

}  // namespace tovrik
