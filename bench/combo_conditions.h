#pragma once
// The rows of the several-condition list: two or three of prefecture, product
// name and order state, drawn at the records' own frequencies. A row that would
// take the selected share of records past a third is drawn again, so that the
// list selects about a third of the lines whatever the seed. Further lists,
// for the runs of several list files, are drawn the same way from streams of
// their own; drawn at the records' frequencies, a common row can come in more
// than one of them.

#include <cstdint>
#include <vector>

#include "bench/encoded_vocabulary.h"

namespace tovrik::bench {

inline constexpr int kAnyValue = -1;

struct ComboRow {
    int prefecture = kAnyValue;
    int product = kAnyValue;
    int state = kAnyValue;
    bool stateFirst = false;  // write the state before the others, as people sometimes do
};

class ComboConditions {
public:
    static constexpr std::size_t kRows = 300;
    static constexpr double kTargetShare = 1.0 / 3.0;

    // List `listIndex` of the seed; list 0 is combos.lst.
    ComboConditions(std::uint64_t seed, const EncodedVocabulary& words, std::size_t listIndex = 0);

    const std::vector<ComboRow>& rows() const { return rows_; }
    // Whether a record with these field values holds all conditions of some row.
    bool selects(std::size_t prefecture, std::size_t product, std::size_t state) const {
        return selected_[(prefecture * productCount_ + product) * stateCount_ + state] != 0;
    }

    // The share of records the rows select, from the words' weights.
    double expected_share() const { return share_; }

private:
    // Calls visit(cell) for every (prefecture, product, state) cell the row covers.
    template <typename Visit>
    void for_each_cell(const ComboRow& row, Visit visit) const;
    double cell_share(std::size_t cell) const;

    std::size_t prefectureCount_;
    std::size_t productCount_;
    std::size_t stateCount_;
    std::vector<ComboRow> rows_;
    std::vector<std::uint8_t> selected_;  // by prefecture, product and state
    std::vector<double> prefectureShare_;
    std::vector<double> productShare_;
    std::vector<double> stateShare_;
    double share_ = 0;
};

}  // namespace tovrik::bench
