#pragma once
// The list files of the runs of several list files on the order records, and
// how many records each selects, counted as the records are written:
//
// - ten lists of 300 ids, each of its own ids: list a is ids.lst, whose ids the
//   generator puts into records on purpose; the others' ids are found only
//   where the records happen to draw them;
// - eight lists of 300 rows of 2 or 3 conditions, each drawn on its own: list
//   a is combos.lst, and each selects about a third of the records. Rows are
//   drawn at the records' frequencies, so a common row comes in more than one
//   list (each shares 20 to 35 rows with combos.lst at seed 1); lists kept
//   apart would leave the later ones only rare rows and a ninth of the records;
// - for the curve of time against the number of conditions, the first 1, 10,
//   30 or 300 rows of each of the ten id lists: 10, 100, 300 and 3,000
//   conditions, always in ten list files.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/business_records.h"
#include "bench/combo_conditions.h"
#include "bench/encoded_vocabulary.h"
#include "bench/listed_ids.h"

namespace tovrik::bench {

class SeveralLists {
public:
    static constexpr std::size_t kIdLists = 10;
    static constexpr std::size_t kComboLists = 8;
    // The several-list case runs the first eight id lists.
    static constexpr std::size_t kListsInOneRun = 8;
    static constexpr std::array<std::size_t, 4> kCurveRowsPerList = {1, 10, 30, 300};

    SeveralLists(std::uint64_t seed, const EncodedVocabulary& words);

    // The letter naming list `index`: a, b, c, ...
    static char letter(std::size_t index) { return static_cast<char>('a' + index); }

    const std::vector<ListedIds>& id_lists() const { return idLists_; }
    const std::vector<ComboConditions>& combo_lists() const { return comboLists_; }

    // Counts what the lists select of one record.
    void count(const RecordFacts& facts);

    std::uint64_t ids_selected(std::size_t list) const { return idsSelected_[list]; }
    std::uint64_t combos_selected(std::size_t list) const { return combosSelected_[list]; }
    // Lines selected over the ten lists of a point of the curve, each list's own
    // output counted: a record two lists select counts twice.
    std::uint64_t curve_selected(std::size_t point) const { return curveSelected_[point]; }

private:
    struct Place {
        std::size_t list;
        std::size_t row;
    };

    std::vector<ListedIds> idLists_;
    std::vector<ComboConditions> comboLists_;
    // Where each listed number is; no number is in two lists.
    std::unordered_map<std::uint32_t, Place> customerPlaces_;
    std::unordered_map<std::uint32_t, Place> productPlaces_;
    std::array<std::uint64_t, kIdLists> idsSelected_{};
    std::array<std::uint64_t, kComboLists> combosSelected_{};
    std::array<std::uint64_t, kCurveRowsPerList.size()> curveSelected_{};
};

}  // namespace tovrik::bench
