/*
 * Draws the ids of the one-condition lists and formats them as text. draw_listed_ids fills one
 * list from its own random stream, alternating customer and product numbers by row. It rejects any
 * number already in that list or in an earlier list. choose_listed_id_lists gives each draw the
 * lists made so far, so no number is in two lists. ListedIds::condition turns row i into a CUS- or
 * ITM- id.
 */
#include "bench/listed_ids.h"

#include <cstdio>

#include "bench/bench_random.h"

namespace tovrik::bench {

std::string customer_id(std::uint32_t number) {
    char text[16];
    // %07u pads to seven digits, so 42 gives CUS-0000042. The 16-byte buffer fits the prefix, up
    // to ten digits of a uint32 and the terminator.
    std::snprintf(text, sizeof text, "CUS-%07u", number);
    return text;
}

std::string product_code(std::uint32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "ITM-%06u", number);
    return text;
}

std::string ListedIds::condition(std::size_t row) const {
    return is_customer_row(row) ? customer_id(numbers[row]) : product_code(numbers[row]);
}

namespace {

bool taken_by(const std::vector<ListedIds>& lists, std::uint32_t number, bool customer) {
    for (const ListedIds& list : lists) {
        if ((customer ? list.customerNumbers : list.productNumbers).contains(number)) return true;
    }
    return false;
}

ListedIds draw_listed_ids(BenchRandom& random, std::uint32_t productCount, const std::vector<ListedIds>& earlier) {
    ListedIds ids;
    while (ids.numbers.size() < ListedIds::kRows) {
        if (ListedIds::is_customer_row(ids.numbers.size())) {
            const std::uint32_t number = random.below(kCustomerNumbers);
            // A rejected number does not fill the row; the loop draws again until numbers reaches
            // kRows. A number already in this list is also redrawn, because insert reports it as
            // not new.
            if (taken_by(earlier, number, true)) continue;
            if (ids.customerNumbers.insert(number).second) ids.numbers.push_back(number);
        } else {
            // Product 12 with variant 345 gives 12 × 10,000 + 345 = 120345, printed as ITM-120345.
            const std::uint32_t number = random.below(productCount) * kVariantsPerProduct +
                                         random.below(kVariantsPerProduct);
            if (taken_by(earlier, number, false)) continue;
            if (ids.productNumbers.insert(number).second) ids.numbers.push_back(number);
        }
    }
    return ids;
}

// The stream of list `index`; list 0's is the one ids.lst has always come from.
std::uint64_t list_stream(std::uint64_t seed, std::size_t index) {
    return seed ^ 0x1D5EEDULL ^ (index * 0x9E3779B97F4A7C15ULL);
}

}  // namespace

std::vector<ListedIds> choose_listed_id_lists(std::uint64_t seed, std::uint32_t productCount, std::size_t count) {
    std::vector<ListedIds> lists;
    for (std::size_t index = 0; index < count; ++index) {
        // Each stream depends only on seed and index, so list k comes out the same whatever count
        // is.
        BenchRandom random(list_stream(seed, index));
        lists.push_back(draw_listed_ids(random, productCount, lists));
    }
    return lists;
}

}  // namespace tovrik::bench
