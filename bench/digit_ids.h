#pragma once
// The ids of the digit records' one-condition list: customer ids of one letter
// and seven digits (C0521700). Nowhere else in those records does the letter
// stand before seven digits, so a listed id occurs only where the generator
// puts it, for grep as for the tool.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tovrik::bench {

inline constexpr char kDigitIdLetter = 'C';
inline constexpr std::uint32_t kDigitIdNumbers = 10'000'000;  // C0000000 .. C9999999

std::string digit_id(std::uint32_t number);

struct DigitIds {
    static constexpr std::size_t kRows = 300;

    std::vector<std::uint32_t> numbers;  // by row
    std::unordered_set<std::uint32_t> listed;

    std::string condition(std::size_t row) const { return digit_id(numbers[row]); }
};

DigitIds choose_digit_ids(std::uint64_t seed);

// How often the id letter stands before seven digits in the text, at any byte,
// inside a double-byte character too: the places grep -F could find an id.
std::size_t count_id_shapes(std::string_view text);

}  // namespace tovrik::bench
