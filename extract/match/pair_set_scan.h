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

#include "extract/simd_lanes.h"

namespace tovrik {

class PairSet {
public:
    // The instruction sets the scan may use, best first.
    enum class Simd { Avx2, Ssse3, None };
    // Keeps the scan to `best` and below, so tests check every kind of scan
    // on any processor; the processor's own best is used otherwise.
    static void limit_simd(Simd best);

    PairSet();
    // The pair (first, second); add_first: first followed by any byte.
    void add(unsigned char first, unsigned char second);
    void add_first(unsigned char first);
    // Shares the pairs out among the SIMD tables' buckets so that few places
    // of data like the sample pass the tables without starting a pair of the
    // set. pairCounts[first << 8 | second]: how often each pair is expected
    // (as counted in a sample). Without it, a pair's bucket is its first
    // byte's high nibble.
    void plan_buckets(const std::vector<double>& pairCounts);
    bool contains(unsigned char first, unsigned char second) const {
        const unsigned pair = unsigned{first} << 8 | second;
        return (pairs_[pair >> 6] >> (pair & 63) & 1) != 0;
    }

    // Calls f(position) for every place in text where a pair of the set starts
    // (the last byte counts when some pair of the set starts with it, whatever
    // followed), in rising order; f returns where to go on looking (position
    // + 1, or further on to skip).
    template <class F>
    void for_each_in(std::string_view text, F&& f) const;

private:
    // The scan on each instruction set: the nibble tables let through the
    // places where a pair of the set may start (others too, which the bit
    // table then turns down), 64 at a time.
    template <class Chunk, class F>
    void scan(std::string_view text, const Chunk& chunk, F& f) const;
    template <class F>
    void scan_plain(std::string_view text, F& f) const;
#ifdef TOVRIK_SIMD_X86
    template <class Isa, class F>
    void scan_vectors(std::string_view text, F& f) const;
    static Simd simd_level();
    template <class F>
    void scan_avx2(std::string_view text, F& f) const;
    template <class F>
    void scan_ssse3(std::string_view text, F& f) const;
#endif
    bool starts_at(const unsigned char* data, std::size_t size, std::size_t at) const {
        return at + 1 < size ? contains(data[at], data[at + 1]) : firsts_[data[at]];
    }

    // A pair added: its first byte and the nibbles its second byte may have.
    struct Added {
        unsigned char first;
        std::uint16_t secondLow, secondHigh;  // bit n: nibble n
    };
    void put_in_bucket(const Added& added, int bucket);
    static constexpr std::size_t kPlannedPairs = 256;

    std::vector<std::uint64_t> pairs_;  // bit (first << 8 | second)
    std::array<bool, 256> firsts_{};
    std::array<bool, 256> anyAfter_{};  // add_first(byte) done
    bool empty_ = true;
    std::vector<Added> added_;
    // A pair may be in the set when, for some bucket bit, the nibble tables of
    // both its bytes have it.
    alignas(32) std::array<std::uint8_t, 32> firstLow_{}, firstHigh_{}, secondLow_{}, secondHigh_{};
};

// The scan for each instruction set is the one loop below over that set's
// operations (simd_lanes.h): load, shuffle-and, a mask of the lanes that are
// not zero; the caller's f inlines into each instantiation too.
namespace pair_scan {

// The nibble tables of a PairSet as vectors of one instruction set.
template <class Isa>
struct Tables {
    typename Isa::V firstLow, firstHigh, secondLow, secondHigh;
};

// Bit k: the place p + k may start a pair of the set, as the first byte's
// tables and the second byte's share a bucket.
template <class Isa>
__attribute__((always_inline)) inline std::uint64_t candidates(const Tables<Isa>& t, const unsigned char* p) {
    std::uint64_t bits = 0;
    for (int k = 0; k < 64; k += Isa::kLanes) {
        typename Isa::V first, second, buckets;
        Isa::load(first, p + k);
        Isa::load(second, p + k + 1);
        Isa::all_ones(buckets);
        Isa::shuffle_and(buckets, t.firstLow, t.firstHigh, first);
        Isa::shuffle_and(buckets, t.secondLow, t.secondHigh, second);
        bits |= Isa::nonzero_lanes(buckets) << k;
    }
    return bits;
}

}  // namespace pair_scan

template <class F>
void PairSet::for_each_in(std::string_view text, F&& f) const {
    if (empty_) return;
#ifdef TOVRIK_SIMD_X86
    switch (simd_level()) {
    case Simd::Avx2: return scan_avx2(text, f);
    case Simd::Ssse3: return scan_ssse3(text, f);
    case Simd::None: break;
    }
#endif
    scan_plain(text, f);
}

template <class Chunk, class F>
__attribute__((always_inline)) inline void PairSet::scan(std::string_view text, const Chunk& chunk, F& f) const {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    // 64 places at a time while the byte after the last of them is in the text.
    while (i + 65 <= size) {
        std::uint64_t bits = chunk(data + i);
        std::size_t resume = i + 64;
        while (bits) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(bits));
            bits &= bits - 1;
            if (!contains(data[at], data[at + 1])) continue;
            const std::size_t from = f(at);
            if (from > at + 1) {  // skip: drop the bits below from, or leave this chunk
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

template <class F>
void PairSet::scan_plain(std::string_view text, F& f) const {
    scan(text, [this](const unsigned char* p) __attribute__((always_inline)) {
        std::uint64_t bits = 0;
        for (int k = 0; k < 64; ++k) bits |= static_cast<std::uint64_t>(contains(p[k], p[k + 1])) << k;
        return bits;
    }, f);
}

#ifdef TOVRIK_SIMD_X86
template <class Isa, class F>
__attribute__((always_inline)) inline void PairSet::scan_vectors(std::string_view text, F& f) const {
    pair_scan::Tables<Isa> tables;
    Isa::load_table(tables.firstLow, firstLow_.data());
    Isa::load_table(tables.firstHigh, firstHigh_.data());
    Isa::load_table(tables.secondLow, secondLow_.data());
    Isa::load_table(tables.secondHigh, secondHigh_.data());
    scan(text, [&tables](const unsigned char* p) __attribute__((always_inline)) {
        return pair_scan::candidates(tables, p);
    }, f);
}

template <class F>
__attribute__((target("avx2"))) void PairSet::scan_avx2(std::string_view text, F& f) const {
    scan_vectors<simd_lanes::Avx2>(text, f);
}

template <class F>
__attribute__((target("ssse3"))) void PairSet::scan_ssse3(std::string_view text, F& f) const {
    scan_vectors<simd_lanes::Ssse3>(text, f);
}
#endif

}  // namespace tovrik
