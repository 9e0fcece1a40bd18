#include "extract/match/literal_anchoring.h"

#include <array>

#include "extract/match/distinct_values.h"

namespace tovrik {

namespace {

// How common a byte is in CP932 CSV data when the sample says nothing about
// it (0 rare, 63 common); a sample's counts weigh far more.
constexpr std::array<std::uint8_t, 256> kPrior = [] {
    std::array<std::uint8_t, 256> prior{};
    for (int b = 0; b < 256; ++b) {
        std::uint8_t p = 8;                                                // control bytes, NUL
        if (b >= 0x80 && b <= 0xFC) p = 35;                                // trail bytes
        if ((b >= 0x88 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEA)) p = 45;  // kanji lead bytes
        if (b >= 0x81 && b <= 0x83) p = 55;                                // kana and symbols
        if (b >= 0x21 && b <= 0x7E) p = 30;                                // ASCII punctuation, capitals
        if (b >= 'a' && b <= 'z') p = 40;
        if (b == '-' || b == '/' || b == '.' || b == ':' || b == '"') p = 50;
        if (b == ' ') p = 55;
        if ((b >= '0' && b <= '9') || b == ',') p = 63;
        prior[static_cast<std::size_t>(b)] = p;
    }
    return prior;
}();

unsigned pair_at(const std::string& literal, std::size_t i) {
    return unsigned{static_cast<unsigned char>(literal[i])} << 8 | static_cast<unsigned char>(literal[i + 1]);
}

// How often each pair of bytes (first << 8 | second) occurs in the sample.
std::vector<std::uint32_t> pairs_in(std::string_view sample) {
    std::vector<std::uint32_t> counts(1u << 16, 0);
    for (std::size_t i = 0; i + 1 < sample.size(); ++i)
        ++counts[unsigned{static_cast<unsigned char>(sample[i])} << 8 | static_cast<unsigned char>(sample[i + 1])];
    return counts;
}

// How often each byte occurs in the sample, from the counts of its pairs
// (each byte but the last starts one) rather than another pass over it.
std::array<std::uint32_t, 256> bytes_in(std::string_view sample, const std::vector<std::uint32_t>& samplePairs) {
    std::array<std::uint32_t, 256> counts{};
    for (unsigned pair = 0; pair < samplePairs.size(); ++pair) counts[pair >> 8] += samplePairs[pair];
    if (!sample.empty()) ++counts[static_cast<unsigned char>(sample.back())];
    return counts;
}

// How often each pair of bytes is expected in data like the sample: its
// count there (pairs_in), and a little for pairs of common bytes.
std::vector<double> expected_pairs(const std::vector<std::uint32_t>& samplePairs) {
    std::vector<double> counts(1u << 16);
    for (unsigned pair = 0; pair < counts.size(); ++pair)
        counts[pair] = kPrior[pair >> 8] * kPrior[pair & 255] / (64.0 * 64 * 64) + samplePairs[pair];
    return counts;
}

// Anchors each literal on its pair of bytes that is rarest in the sample, where
// bytes and pairs that earlier literals chose cost nothing more: an anchor byte
// found in the data costs a bit test, one whose pair matches a hash lookup.
// pairCounts: expected_pairs of the sample; sampleBytes: bytes_in it.
std::vector<std::uint32_t> rarest_pairs(const std::vector<std::string>& literals,
                                        const std::array<std::uint32_t, 256>& sampleBytes,
                                        const std::vector<double>& pairCounts) {
    std::array<double, 256> byteCount{};
    for (std::size_t b = 0; b < 256; ++b) byteCount[b] = sampleBytes[b] + kPrior[b] / 64.0;
    std::array<bool, 256> byteChosen{};
    std::vector<char> pairChosen(1u << 16, 0);
    auto cost = [&](const std::string& literal, std::size_t i) {
        const auto first = static_cast<unsigned char>(literal[i]);
        const double scan = byteChosen[first] ? 0 : byteCount[first];
        if (i + 1 == literal.size()) return scan * 9;
        const unsigned pair = pair_at(literal, i);
        if (pairChosen[pair]) return scan;
        return scan + 8 * pairCounts[pair];
    };
    std::vector<std::uint32_t> offsets;
    offsets.reserve(literals.size());
    for (const std::string& literal : literals) {
        std::size_t best = 0;
        double bestCost = cost(literal, 0);
        for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
            const double here = cost(literal, i);
            if (here < bestCost) {
                best = i;
                bestCost = here;
            }
        }
        byteChosen[static_cast<unsigned char>(literal[best])] = true;
        if (best + 1 < literal.size()) pairChosen[pair_at(literal, best)] = 1;
        offsets.push_back(static_cast<std::uint32_t>(best));
    }
    return offsets;
}

// Roughly the finder's work on the sample with the literals anchored at
// offsets, in bit tests: one for each place where an anchor pair starts, and
// six for each probe (LiteralFinder::probe_of) tried there.
// samplePairs: pairs_in the sample.
double anchoring_work(const std::vector<std::string>& literals, const std::vector<std::uint32_t>& offsets,
                      std::string_view sample, const std::vector<std::uint32_t>& samplePairs) {
    std::vector<std::uint64_t> probeOf(literals.size());
    for (std::size_t l = 0; l < literals.size(); ++l) probeOf[l] = LiteralFinder::probe_of(literals[l], offsets[l]);
    const std::vector<std::uint64_t> probes = distinct_values(probeOf);
    // The probes are in order of their pair's first byte, then second: those
    // of one first byte give the probes tried where each pair of it starts,
    // with the probe of a literal of that byte alone, tried wherever it is.
    const auto last = static_cast<unsigned char>(sample.back());
    double work = 0;
    for (std::size_t i = 0; i < probes.size();) {
        const unsigned first = LiteralFinder::probe_first(probes[i]);
        std::array<std::uint32_t, 256> pairProbes{};
        std::uint32_t aloneProbes = 0;
        for (; i < probes.size() && LiteralFinder::probe_first(probes[i]) == first; ++i) {
            const int second = LiteralFinder::probe_second(probes[i]);
            if (second == LiteralFinder::kAnyByte) ++aloneProbes;
            else ++pairProbes[static_cast<unsigned>(second)];
        }
        for (unsigned second = 0; second < 256; ++second) {
            const std::uint32_t tried = pairProbes[second] + aloneProbes;
            if (tried != 0) work += samplePairs[first << 8 | second] * (1 + 6.0 * tried);
        }
        if (first == last) work += 1 + 6.0 * aloneProbes;
    }
    return work;
}

}  // namespace

AnchorPlan plan_anchors(const std::vector<std::string>& literals, std::string_view sample) {
    // Literals anchored where each is rarest share few anchors when they have
    // little in common; literals that share their start or end (ids with one
    // prefix, say) do best anchored there together. The anchoring that does
    // the least work on the sample wins; without a sample, the first.
    const std::vector<std::uint32_t> samplePairs = pairs_in(sample);
    std::vector<double> pairCounts = expected_pairs(samplePairs);
    std::vector<std::vector<std::uint32_t>> anchorings{rarest_pairs(literals, bytes_in(sample, samplePairs), pairCounts),
                                                       {}, {}};
    anchorings[1].reserve(literals.size());
    anchorings[2].reserve(literals.size());
    for (const std::string& literal : literals) {
        anchorings[1].push_back(0);
        anchorings[2].push_back(static_cast<std::uint32_t>(literal.size() > 1 ? literal.size() - 2 : 0));
    }
    std::size_t best = 0;
    double bestWork = 0;
    for (std::size_t a = 0; a < anchorings.size() && !sample.empty(); ++a) {
        const double work = anchoring_work(literals, anchorings[a], sample, samplePairs);
        if (a == 0 || work < bestWork) {
            best = a;
            bestWork = work;
        }
    }
    if (sample.empty()) pairCounts.clear();
    return AnchorPlan{std::move(anchorings[best]), std::move(pairCounts)};
}

std::unique_ptr<LiteralFinder> build_literal_finder(const std::vector<std::string>& literals, std::string_view sample) {
    return std::make_unique<LiteralFinder>(literals, plan_anchors(literals, sample));
}

std::unique_ptr<LiteralFinder> build_spelled_finder(const std::vector<std::string>& literals, SpelledAnchors spelled,
                                                    std::string_view sample) {
    if (!sample.empty()) {
        // Each place an anchor is met costs a fold of the text there and a
        // look-up, some forty bytes' worth of folding the whole text (as
        // measured on order records: an id list meets one anchor in 90
        // bytes, a list of words in 20).
        constexpr std::size_t kFoldedBytesPerAnchorMet = 40;
        const std::vector<std::uint32_t> samplePairs = pairs_in(sample);
        const std::array<std::uint32_t, 256> byteCount = bytes_in(sample, samplePairs);
        std::vector<bool> counted(1u << 17, false);  // pairs, then first bytes with any after
        std::size_t met = 0;
        for (const std::vector<std::uint32_t>& list : spelled.lists)
            for (std::uint32_t anchor : list) {
                anchor &= SpelledAnchors::kAnyAfter | 0xFFFF;  // the pair, whatever its offset
                const bool any = (anchor & SpelledAnchors::kAnyAfter) != 0;
                const std::uint32_t index = any ? (1u << 16) | (anchor & 0xFF) : anchor;
                if (counted[index]) continue;
                counted[index] = true;
                met += any ? byteCount[anchor & 0xFF] : samplePairs[anchor];
            }
        if (met * kFoldedBytesPerAnchorMet > sample.size()) return nullptr;
        spelled.pairCounts = expected_pairs(samplePairs);
    }
    return std::make_unique<LiteralFinder>(literals, spelled);
}

}  // namespace tovrik
