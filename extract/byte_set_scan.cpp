/*
 * Implements ByteSet's tables and its scan of 64 bytes at a time. add keeps an exact member table
 * and two nibble tables, each 16-byte table stored twice so that every 128-bit lane of an AVX2
 * register holds a copy. candidates64 picks AVX2, SSSE3 or a plain loop, chosen once per process
 * by simd_level. The SIMD paths may set bits for bytes outside the set, which for_each_in drops by
 * checking member_.
 */
#include "extract/byte_set_scan.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOVRIK_X86 1
#endif

namespace tovrik {

namespace {

#ifdef TOVRIK_X86
__attribute__((target("avx2"))) std::uint64_t candidates_avx2(const unsigned char* p, const std::uint8_t* low,
                                                              const std::uint8_t* high) {
    const __m256i lowTable = _mm256_load_si256(reinterpret_cast<const __m256i*>(low));
    const __m256i highTable = _mm256_load_si256(reinterpret_cast<const __m256i*>(high));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i zero = _mm256_setzero_si256();
    std::uint64_t bits = 0;
    for (int half = 0; half < 2; ++half) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
        __m256i lo = _mm256_shuffle_epi8(lowTable, _mm256_and_si256(v, nibble));
        // The 16-bit shift pulls bits of the neighbouring byte into each byte's top nibble; the
        // 0x0F mask drops them, leaving the byte's own high nibble.
        __m256i hi = _mm256_shuffle_epi8(highTable, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
        // A byte is a candidate when its two table entries share a bit, so bytes comparing equal
        // to zero are the non-candidates, and the mask is inverted below.
        __m256i none = _mm256_cmpeq_epi8(_mm256_and_si256(lo, hi), zero);
        // Each half yields 32 bits, one per byte; p[40] is bit 8 of the second half, shifted to
        // bit 40.
        bits |= static_cast<std::uint64_t>(~static_cast<std::uint32_t>(_mm256_movemask_epi8(none))) << (32 * half);
    }
    return bits;
}

__attribute__((target("ssse3"))) std::uint64_t candidates_ssse3(const unsigned char* p, const std::uint8_t* low,
                                                                const std::uint8_t* high) {
    const __m128i lowTable = _mm_load_si128(reinterpret_cast<const __m128i*>(low));
    const __m128i highTable = _mm_load_si128(reinterpret_cast<const __m128i*>(high));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t bits = 0;
    for (int quarter = 0; quarter < 4; ++quarter) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * quarter));
        __m128i lo = _mm_shuffle_epi8(lowTable, _mm_and_si128(v, nibble));
        __m128i hi = _mm_shuffle_epi8(highTable, _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
        __m128i none = _mm_cmpeq_epi8(_mm_and_si128(lo, hi), zero);
        // The inverted int has every bit above the sixteenth set, so it is masked to 16 bits
        // before the shift.
        bits |= static_cast<std::uint64_t>(~_mm_movemask_epi8(none) & 0xFFFF) << (16 * quarter);
    }
    return bits;
}

enum class Simd { Avx2, Ssse3, None };

Simd simd_level() {
    // A function-local static is initialised once, even with several threads calling.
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

void ByteSet::add(unsigned char b) {
    // Repeated bytes return here, so count_ counts distinct bytes.
    if (member_[b]) return;
    member_[b] = true;
    ++count_;
    // One bit per high nibble; with more than eight of them, nibbles share a
    // bit and the tables let through a few bytes outside the set.
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << ((b >> 4) & 7));
    for (int half = 0; half < 32; half += 16) {
        lowNibble_[half + (b & 15)] |= bit;
        highNibble_[half + (b >> 4)] |= bit;
    }
}

std::uint64_t ByteSet::candidates64(const unsigned char* p) const {
#ifdef TOVRIK_X86
    switch (simd_level()) {
    case Simd::Avx2: return candidates_avx2(p, lowNibble_.data(), highNibble_.data());
    case Simd::Ssse3: return candidates_ssse3(p, lowNibble_.data(), highNibble_.data());
    case Simd::None: break;
    }
#endif
    std::uint64_t bits = 0;
    // This path reads member_ itself, so it reports no byte outside the set.
    for (int i = 0; i < 64; ++i) bits |= static_cast<std::uint64_t>(member_[p[i]]) << i;
    return bits;
}

}  // namespace tovrik
