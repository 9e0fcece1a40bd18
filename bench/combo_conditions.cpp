/*
 * Draws the rows of one several-condition list and keeps a flat table of the (prefecture, product,
 * state) cells that some row selects, so checking a record is one lookup. A cell's share is the
 * product of its three words' weight shares. A row is accepted only if the cells it newly covers
 * keep the running total at or below kTargetShare.
 */
#include "bench/combo_conditions.h"

#include <algorithm>

#include "bench/bench_random.h"

namespace tovrik::bench {

namespace {

// Each word's weight divided by the table's total, so a table's shares sum to one, up to rounding.
std::vector<double> shares_of(const WordTable& words) {
    std::vector<double> shares;
    for (std::size_t i = 0; i < words.size(); ++i) {
        shares.push_back(static_cast<double>(words.weight(i)) / static_cast<double>(words.total_weight()));
    }
    return shares;
}

}  // namespace

ComboConditions::ComboConditions(std::uint64_t seed, const EncodedVocabulary& words, std::size_t listIndex)
    : prefectureCount_(words.prefectures.size()),
      productCount_(words.products.size()),
      stateCount_(words.orderStates.size()),
      selected_(prefectureCount_ * productCount_ * stateCount_, 0),
      prefectureShare_(shares_of(words.prefectures)),
      productShare_(shares_of(words.products)),
      stateShare_(shares_of(words.orderStates)) {
    // The list index is mixed into the seed so that each list gets a stream of its own.
    BenchRandom random(seed ^ 0xC0AB05ULL ^ (listIndex * 0x9E3779B97F4A7C15ULL));
    while (rows_.size() < kRows) {
        // Mostly prefecture and product, often with a state; now and then product and state alone.
        ComboRow row;
        // kind 0 to 18 sets a prefecture (19 in 20), and kind 6 to 19 sets a state. So kind 0 to 5
        // gives prefecture and product, 6 to 18 gives all three, and 19 gives product and state
        // alone.
        const std::uint32_t kind = random.below(20);
        if (kind < 19) row.prefecture = static_cast<int>(words.prefectures.draw_index(random));
        row.product = static_cast<int>(words.products.draw_index(random));
        if (kind >= 6) row.state = static_cast<int>(words.orderStates.draw_index(random));
        // stateFirst is set only when the row has a state, one time in four. It changes how the
        // row is written, not which cells it covers.
        row.stateFirst = row.state != kAnyValue && random.below(4) == 0;
        // Rows equal in all three fields are drawn again; stateFirst is not compared.
        const bool repeated = std::any_of(rows_.begin(), rows_.end(), [&](const ComboRow& other) {
            return other.prefecture == row.prefecture && other.product == row.product && other.state == row.state;
        });
        if (repeated) continue;
        double added = 0;
        // Only cells not yet selected add to the share, so rows that overlap are not counted
        // twice.
        for_each_cell(row, [&](std::size_t cell) {
            if (selected_[cell] == 0) added += cell_share(cell);
        });
        if (share_ + added > kTargetShare) continue;
        rows_.push_back(row);
        share_ += added;
        for_each_cell(row, [&](std::size_t cell) { selected_[cell] = 1; });
    }
}

// Cells are laid out prefecture first, then product, then state. With 3 states and 5 products,
// cell 17 is state 17 % 3 = 2, product 17 / 3 % 5 = 0 and prefecture 17 / 3 / 5 = 1, and (1 * 5 +
// 0) * 3 + 2 gives 17 back.
double ComboConditions::cell_share(std::size_t cell) const {
    const std::size_t state = cell % stateCount_;
    const std::size_t product = cell / stateCount_ % productCount_;
    const std::size_t prefecture = cell / stateCount_ / productCount_;
    return prefectureShare_[prefecture] * productShare_[product] * stateShare_[state];
}

template <typename Visit>
void ComboConditions::for_each_cell(const ComboRow& row, Visit visit) const {
    for (std::size_t prefecture = 0; prefecture < prefectureCount_; ++prefecture) {
        if (row.prefecture != kAnyValue && static_cast<std::size_t>(row.prefecture) != prefecture) continue;
        for (std::size_t product = 0; product < productCount_; ++product) {
            if (row.product != kAnyValue && static_cast<std::size_t>(row.product) != product) continue;
            for (std::size_t state = 0; state < stateCount_; ++state) {
                if (row.state != kAnyValue && static_cast<std::size_t>(row.state) != state) continue;
                visit((prefecture * productCount_ + product) * stateCount_ + state);
            }
        }
    }
}

}  // namespace tovrik::bench
