#include "bench/listed_ids.h"

#include <cstdio>

#include "bench/bench_random.h"

namespace tovrik::bench {

std::string customer_id(std::uint32_t number) {
    char text[16];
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

ListedIds choose_listed_ids(std::uint64_t seed, std::uint32_t productCount) {
    BenchRandom random(seed ^ 0x1D5EEDULL);  // a stream of its own: the ids do not depend on the line count
    ListedIds ids;
    while (ids.numbers.size() < ListedIds::kRows) {
        if (ListedIds::is_customer_row(ids.numbers.size())) {
            const std::uint32_t number = random.below(kCustomerNumbers);
            if (ids.customerNumbers.insert(number).second) ids.numbers.push_back(number);
        } else {
            const std::uint32_t number = random.below(productCount) * kVariantsPerProduct +
                                         random.below(kVariantsPerProduct);
            if (ids.productNumbers.insert(number).second) ids.numbers.push_back(number);
        }
    }
    return ids;
}

}  // namespace tovrik::bench
