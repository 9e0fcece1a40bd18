#include "extract/match/pair_set_scan.h"

#include <algorithm>
#include <atomic>

namespace tovrik {

namespace {

std::atomic<int> simdLimit{0};  // PairSet::Simd as int: the best the scan may use

}  // namespace

void PairSet::limit_simd(Simd best) { simdLimit = static_cast<int>(best); }

#ifdef TOVRIK_SIMD_X86
PairSet::Simd PairSet::simd_level() {
    static const Simd level = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2")) return Simd::Avx2;
        if (__builtin_cpu_supports("ssse3")) return Simd::Ssse3;
        return Simd::None;
    }();
    return static_cast<Simd>(std::max(static_cast<int>(level), simdLimit.load(std::memory_order_relaxed)));
}
#endif

PairSet::PairSet() : pairs_((1u << 16) / 64, 0) {}

void PairSet::add(unsigned char first, unsigned char second) {
    if (contains(first, second)) return;  // many literals share their anchor pair
    const unsigned pair = unsigned{first} << 8 | second;
    pairs_[pair >> 6] |= std::uint64_t{1} << (pair & 63);
    firsts_[first] = true;
    empty_ = false;
    const Added added{first, static_cast<std::uint16_t>(1u << (second & 15)), static_cast<std::uint16_t>(1u << (second >> 4))};
    added_.push_back(added);
    put_in_bucket(added, (first >> 4) & 7);
}

void PairSet::add_first(unsigned char first) {
    if (anyAfter_[first]) return;
    anyAfter_[first] = true;
    for (unsigned second = 0; second < 256; ++second) {
        const unsigned pair = unsigned{first} << 8 | second;
        pairs_[pair >> 6] |= std::uint64_t{1} << (pair & 63);
    }
    firsts_[first] = true;
    empty_ = false;
    const Added added{first, 0xFFFF, 0xFFFF};
    added_.push_back(added);
    put_in_bucket(added, (first >> 4) & 7);
}

void PairSet::put_in_bucket(const Added& added, int bucket) {
    const auto bit = static_cast<std::uint8_t>(1u << bucket);
    for (int half = 0; half < 32; half += 16) {
        firstLow_[half + (added.first & 15)] |= bit;
        firstHigh_[half + (added.first >> 4)] |= bit;
        for (int n = 0; n < 16; ++n) {
            if (added.secondLow >> n & 1) secondLow_[half + n] |= bit;
            if (added.secondHigh >> n & 1) secondHigh_[half + n] |= bit;
        }
    }
}

namespace {

// The nibbles a bucket lets through, as bit sets: a byte passes when the
// bits of both its nibbles are set.
struct Bucket {
    std::uint16_t firstLow = 0, firstHigh = 0, secondLow = 0, secondHigh = 0;
    bool operator==(const Bucket&) const = default;
};

bool passes(std::uint16_t low, std::uint16_t high, unsigned byte) {
    return (low >> (byte & 15) & 1) != 0 && (high >> (byte >> 4) & 1) != 0;
}

// The bytes that pass (low', high') and did not pass (low, high).
void bytes_added(std::uint16_t low, std::uint16_t high, std::uint16_t newLow, std::uint16_t newHigh,
                 std::vector<unsigned>& bytes) {
    bytes.clear();
    for (unsigned b = 0; b < 256; ++b)
        if (passes(newLow, newHigh, b) && !passes(low, high, b)) bytes.push_back(b);
}

}  // namespace

void PairSet::plan_buckets(const std::vector<double>& pairCounts) {
    // Past a few hundred pairs every bucket lets most bytes through whichever
    // way they are shared out; the planning would only cost time.
    if (added_.size() > kPlannedPairs) return;
    // Greedily, the most frequent pairs first: each pair goes to the bucket
    // that it widens least, counted in expected places the widening lets
    // through (bytes newly passing on either side, times what passes on the
    // other).
    const std::vector<Added>& order = added_;
    auto count_of = [&](const Added& a) {
        double sum = 0;
        for (unsigned second = 0; second < 256; ++second)
            if (passes(a.secondLow, a.secondHigh, second)) sum += pairCounts[unsigned{a.first} << 8 | second];
        return sum;
    };
    std::vector<double> counts;
    for (const Added& a : order) counts.push_back(count_of(a));
    std::vector<std::size_t> index(order.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
    std::stable_sort(index.begin(), index.end(), [&](std::size_t x, std::size_t y) { return counts[x] > counts[y]; });

    std::array<Bucket, 8> buckets{};
    std::vector<unsigned> newFirsts, newSeconds, firsts, seconds;
    auto passing = [](std::uint16_t low, std::uint16_t high, std::vector<unsigned>& bytes) {
        bytes.clear();
        for (unsigned b = 0; b < 256; ++b)
            if (passes(low, high, b)) bytes.push_back(b);
    };
    auto through = [&](const std::vector<unsigned>& fs, const std::vector<unsigned>& ss) {
        double sum = 0;
        for (unsigned f : fs)
            for (unsigned s : ss) sum += pairCounts[f << 8 | s];
        return sum;
    };
    firstLow_.fill(0);
    firstHigh_.fill(0);
    secondLow_.fill(0);
    secondHigh_.fill(0);
    for (std::size_t i : index) {
        const Added& a = order[i];
        int best = 0;
        double bestCost = 0;
        for (int k = 0; k < 8; ++k) {
            const Bucket& b = buckets[static_cast<std::size_t>(k)];
            const Bucket widened{static_cast<std::uint16_t>(b.firstLow | 1u << (a.first & 15)),
                                 static_cast<std::uint16_t>(b.firstHigh | 1u << (a.first >> 4)),
                                 static_cast<std::uint16_t>(b.secondLow | a.secondLow),
                                 static_cast<std::uint16_t>(b.secondHigh | a.secondHigh)};
            if (widened == b) {  // lets nothing more through
                best = k;
                break;
            }
            // New places: new first bytes with every second byte that passes
            // now, and old first bytes with new second bytes.
            double cost = 0;
            bytes_added(b.firstLow, b.firstHigh, widened.firstLow, widened.firstHigh, newFirsts);
            if (!newFirsts.empty()) {
                passing(widened.secondLow, widened.secondHigh, seconds);
                cost += through(newFirsts, seconds);
            }
            bytes_added(b.secondLow, b.secondHigh, widened.secondLow, widened.secondHigh, newSeconds);
            if (!newSeconds.empty()) {
                passing(b.firstLow, b.firstHigh, firsts);
                cost += through(firsts, newSeconds);
            }
            if (k == 0 || cost < bestCost) {
                best = k;
                bestCost = cost;
            }
        }
        Bucket& b = buckets[static_cast<std::size_t>(best)];
        b.firstLow = static_cast<std::uint16_t>(b.firstLow | 1u << (a.first & 15));
        b.firstHigh = static_cast<std::uint16_t>(b.firstHigh | 1u << (a.first >> 4));
        b.secondLow |= a.secondLow;
        b.secondHigh |= a.secondHigh;
        put_in_bucket(a, best);
    }
}

}  // namespace tovrik
