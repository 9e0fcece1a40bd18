#pragma once
// 64 bytes of CP932 text as bit masks, bit k for byte k, made with the
// widest SIMD the processor has: what folding asks of a chunk, where its
// characters start and whether one of them may fold.

#include <cstddef>
#include <cstdint>

namespace tovrik {

struct Cp932ChunkMasks {
    static constexpr int kBytes = 64;
    std::uint64_t lead = 0;      // 81-9F, E0-FC
    std::uint64_t trail = 0;     // 40-7E, 80-FC
    std::uint64_t capital = 0;   // A-Z, when asked
    std::uint64_t halfKana = 0;  // A1-DF, when asked
    // 81, 84, 87, EE, FA-FC, and 82 and 83 before a byte of their ranges
    // in Cp932ChunkQuestion: a lead byte whose character may fold.
    std::uint64_t mayFold = 0;
};

// What the masks are asked besides where characters start: the second
// bytes after 82 and after 83 of the characters that may fold, first to last
// (first > last: none; the other characters of those leads, hiragana and
// katakana, are the most common of Japanese text and never fold), and
// whether capitals and half-width kana are wanted.
struct Cp932ChunkQuestion {
    unsigned char first82 = 0xFF, last82 = 0, first83 = 0xFF, last83 = 0;
    bool capitals = false, halfKana = false;
};

// The masks of `chunks` chunks of 64 bytes from p on, into out; p[64 * chunks]
// must be readable too.
using Cp932ChunkMasker = void (*)(const unsigned char* p, std::size_t chunks, const Cp932ChunkQuestion& question,
                                  Cp932ChunkMasks* out);

// The instruction sets the masks may be made with, best first.
enum class ChunkLanes { Avx2, Ssse3, None };
// The masker of the best set the processor has, and `limit` and below (so
// that tests check each one on any processor).
Cp932ChunkMasker cp932_chunk_masker(ChunkLanes limit = ChunkLanes::Avx2);

}  // namespace tovrik
