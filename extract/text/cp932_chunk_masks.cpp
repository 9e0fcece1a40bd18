#include "extract/text/cp932_chunk_masks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOVRIK_CHUNK_MASKS_X86 1
#endif

namespace tovrik {

namespace {

void plain_masks(const unsigned char* p, std::size_t chunks, const Cp932ChunkQuestion& question, Cp932ChunkMasks* out) {
    for (std::size_t c = 0; c < chunks; ++c, p += Cp932ChunkMasks::kBytes) {
        Cp932ChunkMasks& m = out[c] = Cp932ChunkMasks();
        for (int k = 0; k < Cp932ChunkMasks::kBytes; ++k) {
            const unsigned b = p[k], next = p[k + 1];
            const std::uint64_t bit = std::uint64_t{1} << k;
            if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) m.lead |= bit;
            if ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC)) m.trail |= bit;
            if (question.capitals && b >= 'A' && b <= 'Z') m.capital |= bit;
            if (question.halfKana && b >= 0xA1 && b <= 0xDF) m.halfKana |= bit;
            if (b == 0x81 || b == 0x84 || b == 0x87 || b == 0xEE || (b >= 0xFA && b <= 0xFC) ||
                (b == 0x82 && next >= question.first82 && next <= question.last82) ||
                (b == 0x83 && next >= question.first83 && next <= question.last83))
                m.mayFold |= bit;
        }
    }
}

#ifdef TOVRIK_CHUNK_MASKS_X86
// The masks below are written once over each set's few operations, each of
// which carries its set's target attribute and is inlined into masks<>
// inside a function that carries it too; vectors go by reference, since a
// 256-bit one passed by value to or from a function compiled without AVX
// would change the calling convention.
struct Sse2 {
    using V = __m128i;
    static constexpr int kLanes = 16;
    __attribute__((target("sse2"))) static void load(V& v, const unsigned char* p) {
        v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    // Lanes of v from first to last: v - first, wrapped, is at most last - first.
    __attribute__((target("sse2"))) static void in(V& out, const V& v, unsigned first, unsigned last) {
        const __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(first)));
        out = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(static_cast<char>(last - first))), offset);
    }
    __attribute__((target("sse2"))) static void is(V& out, const V& v, unsigned b) {
        out = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(b)));
    }
    __attribute__((target("sse2"))) static void either(V& a, const V& b) { a = _mm_or_si128(a, b); }
    __attribute__((target("sse2"))) static void both(V& a, const V& b) { a = _mm_and_si128(a, b); }
    __attribute__((target("sse2"))) static std::uint64_t bits(const V& v) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
    }
};

struct Avx2 {
    using V = __m256i;
    static constexpr int kLanes = 32;
    __attribute__((target("avx2"))) static void load(V& v, const unsigned char* p) {
        v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    __attribute__((target("avx2"))) static void in(V& out, const V& v, unsigned first, unsigned last) {
        const __m256i offset = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(first)));
        out = _mm256_cmpeq_epi8(_mm256_min_epu8(offset, _mm256_set1_epi8(static_cast<char>(last - first))), offset);
    }
    __attribute__((target("avx2"))) static void is(V& out, const V& v, unsigned b) {
        out = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(b)));
    }
    __attribute__((target("avx2"))) static void either(V& a, const V& b) { a = _mm256_or_si256(a, b); }
    __attribute__((target("avx2"))) static void both(V& a, const V& b) { a = _mm256_and_si256(a, b); }
    __attribute__((target("avx2"))) static std::uint64_t bits(const V& v) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)));
    }
};

template <class Isa>
__attribute__((always_inline)) inline void masks(const unsigned char* p, std::size_t chunks,
                                                 const Cp932ChunkQuestion& question, Cp932ChunkMasks* out) {
    using V = typename Isa::V;
    const bool with82 = question.first82 <= question.last82, with83 = question.first83 <= question.last83;
    for (std::size_t c = 0; c < chunks; ++c, p += Cp932ChunkMasks::kBytes) {
        Cp932ChunkMasks m;
        for (int k = 0; k < Cp932ChunkMasks::kBytes; k += Isa::kLanes) {
            V b, next, may, one, other;
            Isa::load(b, p + k);
            Isa::load(next, p + k + 1);
            // A lead whose character may fold.
            Isa::is(may, b, 0x81);
            Isa::is(one, b, 0x84);
            Isa::either(may, one);
            Isa::is(one, b, 0x87);
            Isa::either(may, one);
            Isa::is(one, b, 0xEE);
            Isa::either(may, one);
            Isa::in(one, b, 0xFA, 0xFC);
            Isa::either(may, one);
            if (with82) {
                Isa::is(one, b, 0x82);
                Isa::in(other, next, question.first82, question.last82);
                Isa::both(one, other);
                Isa::either(may, one);
            }
            if (with83) {
                Isa::is(one, b, 0x83);
                Isa::in(other, next, question.first83, question.last83);
                Isa::both(one, other);
                Isa::either(may, one);
            }
            m.mayFold |= Isa::bits(may) << k;
            Isa::in(one, b, 0x81, 0x9F);
            Isa::in(other, b, 0xE0, 0xFC);
            Isa::either(one, other);
            m.lead |= Isa::bits(one) << k;
            Isa::in(one, b, 0x40, 0x7E);
            Isa::in(other, b, 0x80, 0xFC);
            Isa::either(one, other);
            m.trail |= Isa::bits(one) << k;
            if (question.capitals) {
                Isa::in(one, b, 'A', 'Z');
                m.capital |= Isa::bits(one) << k;
            }
            if (question.halfKana) {
                Isa::in(one, b, 0xA1, 0xDF);
                m.halfKana |= Isa::bits(one) << k;
            }
        }
        out[c] = m;
    }
}

__attribute__((target("sse2"))) void sse2_masks(const unsigned char* p, std::size_t chunks,
                                                const Cp932ChunkQuestion& question, Cp932ChunkMasks* out) {
    masks<Sse2>(p, chunks, question, out);
}
__attribute__((target("avx2"))) void avx2_masks(const unsigned char* p, std::size_t chunks,
                                                const Cp932ChunkQuestion& question, Cp932ChunkMasks* out) {
    masks<Avx2>(p, chunks, question, out);
}
#endif

}  // namespace

Cp932ChunkMasker cp932_chunk_masker(ChunkLanes limit) {
#ifdef TOVRIK_CHUNK_MASKS_X86
    if (limit == ChunkLanes::Avx2 && __builtin_cpu_supports("avx2")) return avx2_masks;
    if (limit != ChunkLanes::None && __builtin_cpu_supports("sse2")) return sse2_masks;
#else
    (void)limit;
#endif
    return plain_masks;
}

}  // namespace tovrik
