#pragma once
// The few vector operations the scans are written over, once for each
// instruction set (SSSE3: 16 lanes of a byte, AVX2: 32). A scan is one
// template over these; each instantiation is compiled inside a function that
// carries the set's target attribute, so the operations inline there.
//
// Vectors are passed by reference: a 256-bit vector passed by value to or
// from a function compiled without AVX would change the calling convention.

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOVRIK_SIMD_X86 1
#endif

namespace tovrik::simd_lanes {

#ifdef TOVRIK_SIMD_X86
struct Ssse3 {
    using V = __m128i;
    static constexpr int kLanes = 16;
    __attribute__((target("ssse3"))) static void load(V& v, const unsigned char* p) {
        v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    // 16 bytes of a table of 32 (aligned), the first half of it.
    __attribute__((target("ssse3"))) static void load_table(V& v, const std::uint8_t* table32) {
        v = _mm_load_si128(reinterpret_cast<const __m128i*>(table32));
    }
    __attribute__((target("ssse3"))) static void all_ones(V& v) { v = _mm_set1_epi8(-1); }
    // Lane by lane: low[byte & 15] & high[byte >> 4].
    __attribute__((target("ssse3"))) static void classify(V& out, const V& bytes, const V& low, const V& high) {
        const __m128i nibble = _mm_set1_epi8(0x0F);
        out = _mm_and_si128(_mm_shuffle_epi8(low, _mm_and_si128(bytes, nibble)),
                            _mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble)));
    }
    // buckets &= classify(bytes).
    __attribute__((target("ssse3"))) static void shuffle_and(V& buckets, const V& low, const V& high, const V& bytes) {
        V classes;
        classify(classes, bytes, low, high);
        buckets = _mm_and_si128(buckets, classes);
    }
    // Bit k: lane k is not zero.
    __attribute__((target("ssse3"))) static std::uint64_t nonzero_lanes(const V& v) {
        return ~static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) & 0xFFFF;
    }
    // Bit k: lane k has a bit of `bits`.
    __attribute__((target("ssse3"))) static std::uint64_t any_of(const V& v, std::uint8_t bits) {
        const __m128i none = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(bits))), _mm_setzero_si128());
        return ~static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(none))) & 0xFFFF;
    }
    // Bit k: lane k is from first to last (v - first, wrapped, is at most last - first).
    __attribute__((target("ssse3"))) static std::uint64_t in(const V& v, unsigned first, unsigned last) {
        const __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(first)));
        return static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(static_cast<char>(last - first))), offset)));
    }
    // Bit k: lane k is b.
    __attribute__((target("ssse3"))) static std::uint64_t is(const V& v, unsigned b) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(b)))));
    }
};

struct Avx2 {
    using V = __m256i;
    static constexpr int kLanes = 32;
    __attribute__((target("avx2"))) static void load(V& v, const unsigned char* p) {
        v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    // A table of 32 (aligned): its 16 entries twice, for both 128-bit halves.
    __attribute__((target("avx2"))) static void load_table(V& v, const std::uint8_t* table32) {
        v = _mm256_load_si256(reinterpret_cast<const __m256i*>(table32));
    }
    __attribute__((target("avx2"))) static void all_ones(V& v) { v = _mm256_set1_epi8(-1); }
    __attribute__((target("avx2"))) static void classify(V& out, const V& bytes, const V& low, const V& high) {
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        out = _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(bytes, nibble)),
                               _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble)));
    }
    __attribute__((target("avx2"))) static void shuffle_and(V& buckets, const V& low, const V& high, const V& bytes) {
        V classes;
        classify(classes, bytes, low, high);
        buckets = _mm256_and_si256(buckets, classes);
    }
    __attribute__((target("avx2"))) static std::uint64_t nonzero_lanes(const V& v) {
        return ~static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                   _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())))) & 0xFFFFFFFFu;
    }
    __attribute__((target("avx2"))) static std::uint64_t any_of(const V& v, std::uint8_t bits) {
        const __m256i none =
            _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(bits))), _mm256_setzero_si256());
        return ~static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(none))) & 0xFFFFFFFFu;
    }
    __attribute__((target("avx2"))) static std::uint64_t in(const V& v, unsigned first, unsigned last) {
        const __m256i offset = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(first)));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_min_epu8(offset, _mm256_set1_epi8(static_cast<char>(last - first))), offset)));
    }
    __attribute__((target("avx2"))) static std::uint64_t is(const V& v, unsigned b) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(b)))));
    }
};
#endif

}  // namespace tovrik::simd_lanes
