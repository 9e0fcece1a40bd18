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

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOVRIK_PAIR_SET_X86 1
#endif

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
    template <class F>
    void scan_plain(std::string_view text, F& f) const;
#ifdef TOVRIK_PAIR_SET_X86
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
    bool empty_ = true;
    std::vector<Added> added_;
    // A pair may be in the set when, for some bucket bit, the nibble tables of
    // both its bytes have it.
    alignas(32) std::array<std::uint8_t, 32> firstLow_{}, firstHigh_{}, secondLow_{}, secondHigh_{};
};

// The loop over a text, 64 places at a time: chunk(p) gives the candidate bits
// of the places at p. Written out once per instruction set below, so that each
// is compiled for it with the caller's f inlined.
#define TOVRIK_PAIR_SET_LOOP(chunk)                                                              \
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());                     \
    const std::size_t size = text.size();                                                       \
    std::size_t i = 0;                                                                          \
    while (i + 65 <= size) {                                                                    \
        std::uint64_t bits = chunk(data + i);                                                   \
        std::size_t resume = i + 64;                                                            \
        while (bits) {                                                                          \
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(bits));         \
            bits &= bits - 1;                                                                   \
            if (!contains(data[at], data[at + 1])) continue;                                    \
            const std::size_t from = f(at);                                                     \
            if (from > at + 1) { /* skip: drop the bits below from, or leave this chunk */      \
                if (from >= i + 64) {                                                           \
                    resume = from;                                                              \
                    break;                                                                      \
                }                                                                               \
                bits &= ~std::uint64_t{0} << (from - i);                                        \
            }                                                                                   \
        }                                                                                       \
        i = resume;                                                                             \
    }                                                                                           \
    while (i < size) {                                                                          \
        if (starts_at(data, size, i)) i = f(i);                                                 \
        else ++i;                                                                               \
    }

template <class F>
void PairSet::for_each_in(std::string_view text, F&& f) const {
    if (empty_) return;
#ifdef TOVRIK_PAIR_SET_X86
    switch (simd_level()) {
    case Simd::Avx2: return scan_avx2(text, f);
    case Simd::Ssse3: return scan_ssse3(text, f);
    case Simd::None: break;
    }
#endif
    scan_plain(text, f);
}

template <class F>
void PairSet::scan_plain(std::string_view text, F& f) const {
    auto chunk = [&](const unsigned char* p) {
        std::uint64_t bits = 0;
        for (int k = 0; k < 64; ++k) bits |= static_cast<std::uint64_t>(contains(p[k], p[k + 1])) << k;
        return bits;
    };
    TOVRIK_PAIR_SET_LOOP(chunk)
}

#ifdef TOVRIK_PAIR_SET_X86
template <class F>
__attribute__((target("avx2"))) void PairSet::scan_avx2(std::string_view text, F& f) const {
    const __m256i firstLow = _mm256_load_si256(reinterpret_cast<const __m256i*>(firstLow_.data()));
    const __m256i firstHigh = _mm256_load_si256(reinterpret_cast<const __m256i*>(firstHigh_.data()));
    const __m256i secondLow = _mm256_load_si256(reinterpret_cast<const __m256i*>(secondLow_.data()));
    const __m256i secondHigh = _mm256_load_si256(reinterpret_cast<const __m256i*>(secondHigh_.data()));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i zero = _mm256_setzero_si256();
#define TOVRIK_PAIR_SET_AVX2_HALF(p)                                                                        \
    (~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(                                   \
         _mm256_and_si256(                                                                                 \
             _mm256_and_si256(                                                                             \
                 _mm256_shuffle_epi8(firstLow, _mm256_and_si256(_mm256_loadu_si256((const __m256i*)(p)), nibble)), \
                 _mm256_shuffle_epi8(firstHigh,                                                            \
                                     _mm256_and_si256(_mm256_srli_epi16(_mm256_loadu_si256((const __m256i*)(p)), 4), nibble))), \
             _mm256_and_si256(                                                                             \
                 _mm256_shuffle_epi8(secondLow, _mm256_and_si256(_mm256_loadu_si256((const __m256i*)((p) + 1)), nibble)), \
                 _mm256_shuffle_epi8(secondHigh,                                                           \
                                     _mm256_and_si256(_mm256_srli_epi16(_mm256_loadu_si256((const __m256i*)((p) + 1)), 4), nibble)))), \
         zero))))
#define TOVRIK_PAIR_SET_AVX2_CHUNK(p) \
    (static_cast<std::uint64_t>(TOVRIK_PAIR_SET_AVX2_HALF(p)) | static_cast<std::uint64_t>(TOVRIK_PAIR_SET_AVX2_HALF((p) + 32)) << 32)
    TOVRIK_PAIR_SET_LOOP(TOVRIK_PAIR_SET_AVX2_CHUNK)
#undef TOVRIK_PAIR_SET_AVX2_CHUNK
#undef TOVRIK_PAIR_SET_AVX2_HALF
}

template <class F>
__attribute__((target("ssse3"))) void PairSet::scan_ssse3(std::string_view text, F& f) const {
    const __m128i firstLow = _mm_load_si128(reinterpret_cast<const __m128i*>(firstLow_.data()));
    const __m128i firstHigh = _mm_load_si128(reinterpret_cast<const __m128i*>(firstHigh_.data()));
    const __m128i secondLow = _mm_load_si128(reinterpret_cast<const __m128i*>(secondLow_.data()));
    const __m128i secondHigh = _mm_load_si128(reinterpret_cast<const __m128i*>(secondHigh_.data()));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i zero = _mm_setzero_si128();
#define TOVRIK_PAIR_SET_SSSE3_QUARTER(p)                                                                    \
    (static_cast<std::uint64_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(                                         \
         _mm_and_si128(                                                                                    \
             _mm_and_si128(_mm_shuffle_epi8(firstLow, _mm_and_si128(_mm_loadu_si128((const __m128i*)(p)), nibble)), \
                           _mm_shuffle_epi8(firstHigh, _mm_and_si128(_mm_srli_epi16(_mm_loadu_si128((const __m128i*)(p)), 4), nibble))), \
             _mm_and_si128(_mm_shuffle_epi8(secondLow, _mm_and_si128(_mm_loadu_si128((const __m128i*)((p) + 1)), nibble)), \
                           _mm_shuffle_epi8(secondHigh, _mm_and_si128(_mm_srli_epi16(_mm_loadu_si128((const __m128i*)((p) + 1)), 4), nibble)))), \
         zero))) & 0xFFFF)
#define TOVRIK_PAIR_SET_SSSE3_CHUNK(p)                                                           \
    (TOVRIK_PAIR_SET_SSSE3_QUARTER(p) | TOVRIK_PAIR_SET_SSSE3_QUARTER((p) + 16) << 16 |           \
     TOVRIK_PAIR_SET_SSSE3_QUARTER((p) + 32) << 32 | TOVRIK_PAIR_SET_SSSE3_QUARTER((p) + 48) << 48)
    TOVRIK_PAIR_SET_LOOP(TOVRIK_PAIR_SET_SSSE3_CHUNK)
#undef TOVRIK_PAIR_SET_SSSE3_CHUNK
#undef TOVRIK_PAIR_SET_SSSE3_QUARTER
}
#endif

#undef TOVRIK_PAIR_SET_LOOP

}  // namespace tovrik
