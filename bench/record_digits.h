#pragma once
// Digits and dates of the generated records, shared by both shapes of data.

#include <chrono>
#include <cstdint>
#include <string>

#include "bench/bench_random.h"

namespace tovrik::bench {

// value in decimal, padded with zeros to `width` digits.
inline void append_digits(std::string& out, std::uint64_t value, int width = 0) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int pad = count; pad < width; ++pad) out += '0';
    while (count > 0) out += digits[--count];
}

inline void append_random_digits(std::string& out, int count, BenchRandom& random) {
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + random.below(10));
}

// The order date of record `index` of `recordCount`: the records span two
// years from 2024-01-01 in order of date, as an export from an order system
// would be.
inline std::chrono::year_month_day day_of_order(std::uint64_t index, std::uint64_t recordCount) {
    using namespace std::chrono;
    constexpr std::uint64_t kDaysCovered = 730;
    const auto offset = static_cast<int>(index * kDaysCovered / recordCount);
    return year_month_day{sys_days{2024y / January / 1} + days{offset}};
}

}  // namespace tovrik::bench
