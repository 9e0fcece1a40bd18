/*
 * Makes the digit records' customer ids and draws the list's distinct numbers. It also counts the
 * id-shaped places in a text, which the generator uses to check that no line holds a stray match.
 */
#include "bench/digit_ids.h"

#include <cstdio>

#include "bench/bench_random.h"

namespace tovrik::bench {

std::string digit_id(std::uint32_t number) {
    char text[16];
    // The seven-digit zero padding turns 521700 into C0521700.
    std::snprintf(text, sizeof text, "%c%07u", kDigitIdLetter, number);
    return text;
}

DigitIds choose_digit_ids(std::uint64_t seed) {
    BenchRandom random(seed ^ 0xD161D5ULL);  // a stream of its own: the ids do not depend on the line count
    DigitIds ids;
    while (ids.numbers.size() < DigitIds::kRows) {
        const std::uint32_t number = random.below(kDigitIdNumbers);
        // insert reports false for a number already drawn, so the numbers stay distinct and keep
        // their draw order.
        if (ids.listed.insert(number).second) ids.numbers.push_back(number);
    }
    return ids;
}

std::size_t count_id_shapes(std::string_view text) {
    constexpr std::size_t kDigits = 7;
    std::size_t count = 0;
    for (std::size_t at = text.find(kDigitIdLetter); at != std::string_view::npos;
         at = text.find(kDigitIdLetter, at + 1)) {
        // Stops when fewer than eight bytes remain from the letter, since a whole id no longer
        // fits. This also keeps the digit reads inside the text.
        if (text.size() - at <= kDigits) break;
        std::size_t digits = 0;
        while (digits < kDigits && text[at + 1 + digits] >= '0' && text[at + 1 + digits] <= '9') ++digits;
        if (digits == kDigits) ++count;
    }
    return count;
}

}  // namespace tovrik::bench
