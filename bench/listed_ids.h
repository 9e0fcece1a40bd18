#pragma once
// The ids of the one-condition list: customer ids and product codes that the
// records hold only on the lines where the generator puts them on purpose.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace tovrik::bench {

inline constexpr std::uint32_t kCustomerNumbers = 10'000'000;  // CUS-0000000 .. CUS-9999999
inline constexpr std::uint32_t kVariantsPerProduct = 10'000;   // ITM-PPVVVV: product PP, variant VVVV

std::string customer_id(std::uint32_t number);
std::string product_code(std::uint32_t number);

struct ListedIds {
    static constexpr std::size_t kRows = 300;

    // Rows alternate between a customer id (even rows) and a product code (odd rows),
    // so that the first ten rows hold both kinds.
    std::vector<std::uint32_t> numbers;
    std::unordered_set<std::uint32_t> customerNumbers;
    std::unordered_set<std::uint32_t> productNumbers;

    static bool is_customer_row(std::size_t row) { return row % 2 == 0; }
    std::string condition(std::size_t row) const;
};

// `count` lists of their own ids, each drawn from a stream of its own and
// sharing no id with a list before it. The first is ids.lst's; the ids do not
// depend on the line count.
std::vector<ListedIds> choose_listed_id_lists(std::uint64_t seed, std::uint32_t productCount, std::size_t count);

}  // namespace tovrik::bench
