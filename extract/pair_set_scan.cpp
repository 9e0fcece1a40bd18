/*
 * Builds a PairSet's tables: one exact bit per pair, and nibble tables that give each pair a
 * bucket bit for the SIMD scan. It also picks the instruction set the scan uses, found once from
 * the processor and then capped by limit_simd.
 */
#include "extract/pair_set_scan.h"

#include <algorithm>
#include <atomic>

namespace tovrik {

namespace {

// 0 is Avx2, so by default nothing is held back.
std::atomic<int> simdLimit{0};  // PairSet::Simd as int: the best the scan may use

}  // namespace

void PairSet::limit_simd(Simd best) { simdLimit = static_cast<int>(best); }

#ifdef TOVRIK_PAIR_SET_X86
PairSet::Simd PairSet::simd_level() {
    static const Simd level = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2")) return Simd::Avx2;
        if (__builtin_cpu_supports("ssse3")) return Simd::Ssse3;
        return Simd::None;
    }();
    // A larger value is a weaker set, so the maximum keeps the weaker of the processor's and the
    // limit.
    return static_cast<Simd>(std::max(static_cast<int>(level), simdLimit.load(std::memory_order_relaxed)));
}
#endif

PairSet::PairSet() : pairs_((1u << 16) / 64, 0) {}

void PairSet::add(unsigned char first, unsigned char second) {
    const unsigned pair = unsigned{first} << 8 | second;
    pairs_[pair >> 6] |= std::uint64_t{1} << (pair & 63);
    firsts_[first] = true;
    empty_ = false;
    // The bucket is the first byte's high nibble mod 8: first 0xA3 gives nibble 10, bucket 2, bit
    // 0x04.
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << ((first >> 4) & 7));
    // Both 16-byte halves get the same entries, as AVX2 shuffles each 128-bit lane on its own.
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

}  // namespace tovrik
