/*
 * Builds bitmasks with one bit per byte for each fixed-size chunk of text. For CP932 it marks
 * bytes that can be lead or trail bytes, capitals, half-width kana, and bytes that may begin a
 * character needing a closer look for folding; for UTF-8 it marks only capitals and may-fold
 * bytes. Each has a plain byte-by-byte loop and SSSE3 and AVX2 versions, written once as templates
 * over the simd_lanes operations and compiled inside wrappers that carry the set's target
 * attribute. cp932_chunk_masker and utf8_chunk_masker choose one at run time from the CPU's
 * features, capped by a ChunkLanes limit, and hand it back as a function pointer. Callers pass
 * whole chunks and must leave one readable byte after the last, because the byte after each may be
 * looked at.
 */
#include "extract/text/cp932_chunk_masks.h"

#include "extract/simd_lanes.h"

namespace tovrik {

namespace {

void plain_masks(const unsigned char* p, std::size_t chunks, const Cp932ChunkQuestion& question, Cp932ChunkMasks* out) {
    for (std::size_t c = 0; c < chunks; ++c, p += Cp932ChunkMasks::kBytes) {
        // Each chunk starts from all-zero masks, so only the bits set below end up in out[c].
        Cp932ChunkMasks& m = out[c] = Cp932ChunkMasks();
        for (int k = 0; k < Cp932ChunkMasks::kBytes; ++k) {
            // next is p[k + 1], which for the last byte of a chunk is the first byte of the next
            // chunk, or the byte past the last one.
            const unsigned b = p[k], next = p[k + 1];
            const std::uint64_t bit = std::uint64_t{1} << k;
            if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) m.lead |= bit;
            if ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC)) m.trail |= bit;
            if (question.capitals && b >= 'A' && b <= 'Z') m.capital |= bit;
            if (question.halfKana && b >= 0xA1 && b <= 0xDF) m.halfKana |= bit;
            // An empty 82 or 83 range (first above last) matches nothing here, because both
            // comparisons cannot hold.
            if (b == 0x81 || b == 0x84 || b == 0x87 || b == 0xEE || (b >= 0xFA && b <= 0xFC) ||
                (b == 0x82 && next >= question.first82 && next <= question.last82) ||
                (b == 0x83 && next >= question.first83 && next <= question.last83))
                m.mayFold |= bit;
        }
    }
}

void plain_utf8_masks(const unsigned char* p, std::size_t chunks, bool capitals, Utf8ChunkMasks* out) {
    for (std::size_t c = 0; c < chunks; ++c, p += Cp932ChunkMasks::kBytes) {
        Utf8ChunkMasks& m = out[c] = Utf8ChunkMasks();
        for (int k = 0; k < Cp932ChunkMasks::kBytes; ++k) {
            const unsigned b = p[k];
            const std::uint64_t bit = std::uint64_t{1} << k;
            if (capitals && b >= 'A' && b <= 'Z') m.capital |= bit;
            // The E3 test reads p[k + 1] only when b is 0xE3, because && stops at the first false
            // test.
            if (b == 0xC2 || b == 0xCE || b == 0xCF || b == 0xD0 || b == 0xD1 || b == 0xE2 || b == 0xEF ||
                (b == 0xE3 && p[k + 1] == 0x80))
                m.mayFold |= bit;
        }
    }
}

#ifdef TOVRIK_SIMD_X86
// Each byte is sorted into classes by a table of its low four bits and one
// of its high four, a class bit being set in both for the bytes of that
// class (the classes are written so that each is such a product):
constexpr std::uint8_t kLead9E = 1;      // 90-9F, E0-EF
// The lead classes together give 81-9F and E0-FC, and the trail classes give 40-7E and 80-FC, the
// same ranges sjis::is_lead and is_trail test.
constexpr std::uint8_t kLead8 = 2;       // 81-8F
constexpr std::uint8_t kLeadF = 4;       // F0-FC, trails too
constexpr std::uint8_t kTrail = 8;       // 40-6F, 80-EF
constexpr std::uint8_t kTrail7 = 16;     // 70-7E
constexpr std::uint8_t kMayFold8 = 32;   // 81, 84, 87
// mayFold is a hint: these tables mark EA-EC and FE, which plain_masks does not, so a set bit only
// calls for a look.
constexpr std::uint8_t kMayFoldEF = 64;  // EA-EC, EE, FA-FC, FE: a few more than fold, which costs only a look
constexpr std::uint8_t kLeads = kLead9E | kLead8 | kLeadF, kTrails = kLeadF | kTrail | kTrail7,
                       kMayFolds = kMayFold8 | kMayFoldEF;

struct ClassTables {
    alignas(32) std::uint8_t low[32] = {}, high[32] = {};  // the 16 entries twice, for both halves of 256 bits
    constexpr ClassTables() {
        // A class gets its bit in every high nibble from highFirst to highLast and every low
        // nibble from lowFirst to lowLast. A byte is in the class only when both of its nibbles
        // are, which holds only for classes that are rectangles like these.
        const auto add = [&](std::uint8_t bit, unsigned highFirst, unsigned highLast, unsigned lowFirst, unsigned lowLast) {
            for (unsigned h = highFirst; h <= highLast; ++h) high[h] |= bit;
            for (unsigned l = lowFirst; l <= lowLast; ++l) low[l] |= bit;
        };
        add(kLead9E, 0x9, 0x9, 0x0, 0xF);
        add(kLead9E, 0xE, 0xE, 0x0, 0xF);
        add(kLead8, 0x8, 0x8, 0x1, 0xF);
        add(kLeadF, 0xF, 0xF, 0x0, 0xC);
        add(kTrail, 0x4, 0x6, 0x0, 0xF);
        add(kTrail, 0x8, 0xE, 0x0, 0xF);
        add(kTrail7, 0x7, 0x7, 0x0, 0xE);
        add(kMayFold8, 0x8, 0x8, 0x1, 0x1);
        add(kMayFold8, 0x8, 0x8, 0x4, 0x4);
        add(kMayFold8, 0x8, 0x8, 0x7, 0x7);
        // For byte 0xFB, high[F] holds kMayFoldEF and low[B] holds it too, so it is marked; 0xFD
        // fails because low[D] lacks it.
        add(kMayFoldEF, 0xE, 0xF, 0xA, 0xC);
        add(kMayFoldEF, 0xE, 0xF, 0xE, 0xE);
        // The table is copied to the upper 16 bytes because the AVX2 shuffle looks up each 128-bit
        // half in its own half of the table.
        for (int k = 0; k < 16; ++k) {
            low[16 + k] = low[k];
            high[16 + k] = high[k];
        }
    }
};
constexpr ClassTables kClassTables;

// The masks below are written once over each set's operations (simd_lanes.h).
using simd_lanes::Avx2;
using simd_lanes::Ssse3;

template <class Isa>
__attribute__((always_inline)) inline void masks(const unsigned char* p, std::size_t chunks,
                                                 const Cp932ChunkQuestion& question, Cp932ChunkMasks* out) {
    using V = typename Isa::V;
    // These guards are needed because Isa::in with first above last would wrap last - first to
    // 0xFF, and then every lane would match.
    const bool with82 = question.first82 <= question.last82, with83 = question.first83 <= question.last83;
    V low, high;
    Isa::load_table(low, kClassTables.low);
    Isa::load_table(high, kClassTables.high);
    for (std::size_t c = 0; c < chunks; ++c, p += Cp932ChunkMasks::kBytes) {
        Cp932ChunkMasks m;
        // Each pass covers kLanes bytes, and shifting by k puts those lane bits at the bytes'
        // places in the chunk's 64-bit masks.
        for (int k = 0; k < Cp932ChunkMasks::kBytes; k += Isa::kLanes) {
            V b, classes;
            Isa::load(b, p + k);
            Isa::classify(classes, b, low, high);
            m.lead |= Isa::any_of(classes, kLeads) << k;
            m.trail |= Isa::any_of(classes, kTrails) << k;
            std::uint64_t may = Isa::any_of(classes, kMayFolds);
            if (with82 || with83) {
                // 82 and 83 before a second byte that may fold.
                V next;
                // This load ends one byte past the lanes, so for the last step of a chunk it
                // reaches the byte after the chunk.
                Isa::load(next, p + k + 1);
                if (with82) may |= Isa::is(b, 0x82) & Isa::in(next, question.first82, question.last82);
                if (with83) may |= Isa::is(b, 0x83) & Isa::in(next, question.first83, question.last83);
            }
            m.mayFold |= may << k;
            if (question.capitals) m.capital |= Isa::in(b, 'A', 'Z') << k;
            if (question.halfKana) m.halfKana |= Isa::in(b, 0xA1, 0xDF) << k;
        }
        out[c] = m;
    }
}

template <class Isa>
__attribute__((always_inline)) inline void utf8_masks(const unsigned char* p, std::size_t chunks, bool capitals,
                                                      Utf8ChunkMasks* out) {
    using V = typename Isa::V;
    for (std::size_t c = 0; c < chunks; ++c, p += Cp932ChunkMasks::kBytes) {
        Utf8ChunkMasks m;
        for (int k = 0; k < Cp932ChunkMasks::kBytes; k += Isa::kLanes) {
            V b, next;
            Isa::load(b, p + k);
            // The first bytes of ¢ £ ¥ ¦ ¬ ¯, Greek and Cyrillic letters, ₩, U+3000 and U+FF01 to U+FFEF.
            std::uint64_t may = Isa::is(b, 0xC2) | Isa::in(b, 0xCE, 0xD1) | Isa::is(b, 0xE2) | Isa::is(b, 0xEF);
            const std::uint64_t e3 = Isa::is(b, 0xE3);
            // The second load is done only when some lane holds E3, so most spans take a single
            // load.
            if (e3 != 0) {
                Isa::load(next, p + k + 1);
                may |= e3 & Isa::is(next, 0x80);
            }
            m.mayFold |= may << k;
            if (capitals) m.capital |= Isa::in(b, 'A', 'Z') << k;
        }
        out[c] = m;
    }
}

// These wrappers carry the target attribute so that the always_inline template and its intrinsics
// compile for that set. They are the functions handed out as pointers.
__attribute__((target("ssse3"))) void ssse3_utf8_masks(const unsigned char* p, std::size_t chunks, bool capitals,
                                                       Utf8ChunkMasks* out) {
    utf8_masks<Ssse3>(p, chunks, capitals, out);
}
__attribute__((target("avx2"))) void avx2_utf8_masks(const unsigned char* p, std::size_t chunks, bool capitals,
                                                     Utf8ChunkMasks* out) {
    utf8_masks<Avx2>(p, chunks, capitals, out);
}

__attribute__((target("ssse3"))) void ssse3_masks(const unsigned char* p, std::size_t chunks,
                                                  const Cp932ChunkQuestion& question, Cp932ChunkMasks* out) {
    masks<Ssse3>(p, chunks, question, out);
}
__attribute__((target("avx2"))) void avx2_masks(const unsigned char* p, std::size_t chunks,
                                                const Cp932ChunkQuestion& question, Cp932ChunkMasks* out) {
    masks<Avx2>(p, chunks, question, out);
}
#endif

}  // namespace

Cp932ChunkMasker cp932_chunk_masker(ChunkLanes limit) {
#ifdef TOVRIK_SIMD_X86
    // limit caps the set: Avx2 allows AVX2, falling back to SSSE3 when the CPU lacks it; None
    // always gives the plain loop; any other limit allows at most SSSE3.
    if (limit == ChunkLanes::Avx2 && __builtin_cpu_supports("avx2")) return avx2_masks;
    if (limit != ChunkLanes::None && __builtin_cpu_supports("ssse3")) return ssse3_masks;
#else
    (void)limit;
#endif
    return plain_masks;
}

Utf8ChunkMasker utf8_chunk_masker(ChunkLanes limit) {
#ifdef TOVRIK_SIMD_X86
    if (limit == ChunkLanes::Avx2 && __builtin_cpu_supports("avx2")) return avx2_utf8_masks;
    if (limit != ChunkLanes::None && __builtin_cpu_supports("ssse3")) return ssse3_utf8_masks;
#else
    (void)limit;
#endif
    return plain_utf8_masks;
}

}  // namespace tovrik
