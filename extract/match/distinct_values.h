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
    std::vector<std::uint64_t> distinct;
    // The distinct values found so far by hash: at most half full, grown as they come.
    std::vector<std::uint64_t> slots;
    std::vector<bool> taken;  // 0 may be a value too
    int shift = 64;
    auto slot_of = [&](std::uint64_t value) {
        std::size_t s = static_cast<std::size_t>((value * 0x9E3779B97F4A7C15ull) >> shift);
        while (taken[s] && slots[s] != value) s = (s + 1) & (slots.size() - 1);
        return s;
    };
    auto grow = [&] {
        const std::size_t size = slots.empty() ? 16 : 2 * slots.size();
        slots.assign(size, 0);
        taken.assign(size, false);
        shift = 64 - __builtin_ctzll(size);
        for (const std::uint64_t value : distinct) {
            const std::size_t s = slot_of(value);
            taken[s] = true;
            slots[s] = value;
        }
    };
    grow();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::uint64_t value = values[i];
        if (i > 0 && value == values[i - 1]) continue;  // the usual repeat, found at once
        const std::size_t s = slot_of(value);
        if (taken[s]) continue;
        taken[s] = true;
        slots[s] = value;
        distinct.push_back(value);
        if (2 * distinct.size() > slots.size()) grow();
    }
    std::sort(distinct.begin(), distinct.end());
    return distinct;
}

}  // namespace tovrik
