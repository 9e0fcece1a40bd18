#pragma once
// The distinct values of a list of numbers, in rising order. Long lists of
// few distinct values (the anchors of 100,000 codes of one prefix) are
// sorted only as far as those values: repeats are dropped first through a
// hash set.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tovrik {

inline std::vector<std::uint64_t> distinct_values(const std::vector<std::uint64_t>& values) {
    std::size_t size = 16;
    while (size < 2 * values.size()) size *= 2;
    const int shift = 64 - __builtin_ctzll(size);
    // A value and whether its slot is taken: 0 may be a value too.
    std::vector<std::uint64_t> slots(size, 0);
    std::vector<bool> taken(size, false);
    std::vector<std::uint64_t> distinct;
    for (const std::uint64_t value : values) {
        std::size_t s = static_cast<std::size_t>((value * 0x9E3779B97F4A7C15ull) >> shift);
        while (taken[s] && slots[s] != value) s = (s + 1) & (size - 1);
        if (taken[s]) continue;
        taken[s] = true;
        slots[s] = value;
        distinct.push_back(value);
    }
    std::sort(distinct.begin(), distinct.end());
    return distinct;
}

}  // namespace tovrik
