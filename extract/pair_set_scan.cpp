#include "extract/pair_set_scan.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOVRIK_X86 1
#endif

namespace tovrik {

namespace {

#ifdef TOVRIK_X86
struct Tables {
    const std::uint8_t *firstLow, *firstHigh, *secondLow, *secondHigh;
};

__attribute__((target("avx2"))) std::uint64_t candidates_avx2(const unsigned char* p, const Tables& t) {
    const __m256i firstLow = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.firstLow));
    const __m256i firstHigh = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.firstHigh));
    const __m256i secondLow = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.secondLow));
    const __m256i secondHigh = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.secondHigh));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i zero = _mm256_setzero_si256();
    std::uint64_t bits = 0;
    for (int half = 0; half < 2; ++half) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half + 1));
        const __m256i first = _mm256_and_si256(_mm256_shuffle_epi8(firstLow, _mm256_and_si256(a, nibble)),
                                               _mm256_shuffle_epi8(firstHigh, _mm256_and_si256(_mm256_srli_epi16(a, 4), nibble)));
        const __m256i second = _mm256_and_si256(_mm256_shuffle_epi8(secondLow, _mm256_and_si256(b, nibble)),
                                                _mm256_shuffle_epi8(secondHigh, _mm256_and_si256(_mm256_srli_epi16(b, 4), nibble)));
        const __m256i none = _mm256_cmpeq_epi8(_mm256_and_si256(first, second), zero);
        bits |= static_cast<std::uint64_t>(~static_cast<std::uint32_t>(_mm256_movemask_epi8(none))) << (32 * half);
    }
    return bits;
}

__attribute__((target("ssse3"))) std::uint64_t candidates_ssse3(const unsigned char* p, const Tables& t) {
    const __m128i firstLow = _mm_load_si128(reinterpret_cast<const __m128i*>(t.firstLow));
    const __m128i firstHigh = _mm_load_si128(reinterpret_cast<const __m128i*>(t.firstHigh));
    const __m128i secondLow = _mm_load_si128(reinterpret_cast<const __m128i*>(t.secondLow));
    const __m128i secondHigh = _mm_load_si128(reinterpret_cast<const __m128i*>(t.secondHigh));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t bits = 0;
    for (int quarter = 0; quarter < 4; ++quarter) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * quarter));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * quarter + 1));
        const __m128i first = _mm_and_si128(_mm_shuffle_epi8(firstLow, _mm_and_si128(a, nibble)),
                                            _mm_shuffle_epi8(firstHigh, _mm_and_si128(_mm_srli_epi16(a, 4), nibble)));
        const __m128i second = _mm_and_si128(_mm_shuffle_epi8(secondLow, _mm_and_si128(b, nibble)),
                                             _mm_shuffle_epi8(secondHigh, _mm_and_si128(_mm_srli_epi16(b, 4), nibble)));
        const __m128i none = _mm_cmpeq_epi8(_mm_and_si128(first, second), zero);
        bits |= static_cast<std::uint64_t>(~_mm_movemask_epi8(none) & 0xFFFF) << (16 * quarter);
    }
    return bits;
}

enum class Simd { Avx2, Ssse3, None };

Simd simd_level() {
    static const Simd level = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2")) return Simd::Avx2;
        if (__builtin_cpu_supports("ssse3")) return Simd::Ssse3;
        return Simd::None;
    }();
    return level;
}
#endif

}  // namespace

PairSet::PairSet() : pairs_((1u << 16) / 64, 0) {}

void PairSet::add(unsigned char first, unsigned char second) {
    const unsigned pair = unsigned{first} << 8 | second;
    pairs_[pair >> 6] |= std::uint64_t{1} << (pair & 63);
    firsts_[first] = true;
    empty_ = false;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << ((first >> 4) & 7));
    for (int half = 0; half < 32; half += 16) {
        firstLow_[half + (first & 15)] |= bit;
        firstHigh_[half + (first >> 4)] |= bit;
        secondLow_[half + (second & 15)] |= bit;
        secondHigh_[half + (second >> 4)] |= bit;
    }
}

void PairSet::add_first(unsigned char first) {
    for (unsigned second = 0; second < 256; ++second) add(first, static_cast<unsigned char>(second));
}

std::uint64_t PairSet::candidates64(const unsigned char* p) const {
#ifdef TOVRIK_X86
    const Tables tables{firstLow_.data(), firstHigh_.data(), secondLow_.data(), secondHigh_.data()};
    switch (simd_level()) {
    case Simd::Avx2: return candidates_avx2(p, tables);
    case Simd::Ssse3: return candidates_ssse3(p, tables);
    case Simd::None: break;
    }
#endif
    std::uint64_t bits = 0;
    for (int i = 0; i < 64; ++i) bits |= static_cast<std::uint64_t>(contains(p[i], p[i + 1])) << i;
    return bits;
}

}  // namespace tovrik
