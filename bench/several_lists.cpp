/*
 * Builds the ten id lists and eight combo lists once and records each listed id's list and row. It
 * then counts, record by record, what each list and each point of the curve would select. The
 * constructor fills customerPlaces_ and productPlaces_ from the id lists, picking the map by the
 * row's parity. count must run once per written record, after construction. It reads those maps
 * and each combo list's selects, and raises the counters the accessors return.
 */
#include "bench/several_lists.h"

#include <optional>

namespace tovrik::bench {

namespace {

std::vector<ComboConditions> choose_combo_lists(std::uint64_t seed, const EncodedVocabulary& words,
                                                std::size_t count) {
    std::vector<ComboConditions> lists;
    // reserve lets the vector hold all the lists without moving any as it grows.
    lists.reserve(count);
    for (std::size_t index = 0; index < count; ++index) lists.emplace_back(seed, words, index);
    return lists;
}

template <class Places>
std::optional<typename Places::mapped_type> place_of(const Places& places, std::uint32_t number) {
    const auto found = places.find(number);
    // A number in no list gives nullopt; otherwise the Place is returned by value.
    if (found == places.end()) return std::nullopt;
    return found->second;
}

}  // namespace

SeveralLists::SeveralLists(std::uint64_t seed, const EncodedVocabulary& words)
    : idLists_(choose_listed_id_lists(seed, static_cast<std::uint32_t>(words.products.size()), kIdLists)),
      comboLists_(choose_combo_lists(seed, words, kComboLists)) {
    for (std::size_t list = 0; list < idLists_.size(); ++list) {
        const std::vector<std::uint32_t>& numbers = idLists_[list].numbers;
        for (std::size_t row = 0; row < numbers.size(); ++row) {
            auto& places = ListedIds::is_customer_row(row) ? customerPlaces_ : productPlaces_;
            // Because choose_listed_id_lists keeps lists apart, each number is placed once.
            places.emplace(numbers[row], Place{list, row});
        }
    }
}

void SeveralLists::count(const RecordFacts& facts) {
    const std::optional<Place> customer = place_of(customerPlaces_, facts.customer);
    const std::optional<Place> product = place_of(productPlaces_, facts.productNumber);
    if (customer || product) {
        // A record holds at most two listed ids, so at most two lists select it.
        const bool sameList = customer && product && customer->list == product->list;
        if (customer) ++idsSelected_[customer->list];
        if (product && !sameList) ++idsSelected_[product->list];
        // Say the customer id is in list 2 at row 5 and the product code is in list 7 at row 20.
        // Then point 10 adds 1 and point 30 adds 2. Had both been in list 2, point 30 would add 1.
        for (std::size_t point = 0; point < kCurveRowsPerList.size(); ++point) {
            const std::size_t rows = kCurveRowsPerList[point];
            const bool byCustomer = customer && customer->row < rows;
            const bool byProduct = product && product->row < rows;
            if (sameList) {
                curveSelected_[point] += byCustomer || byProduct ? 1 : 0;
            } else {
                curveSelected_[point] += (byCustomer ? 1 : 0) + (byProduct ? 1 : 0);
            }
        }
    }
    for (std::size_t list = 0; list < comboLists_.size(); ++list) {
        // Each combo list counts on its own, so a record that three lists select adds one to each.
        if (comboLists_[list].selects(facts.prefecture, facts.product, facts.state)) ++combosSelected_[list];
    }
}

}  // namespace tovrik::bench
