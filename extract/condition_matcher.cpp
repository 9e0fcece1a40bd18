#include "extract/condition_matcher.h"

#include <algorithm>
#include <map>

#include "extract/literal_anchoring.h"
#include "extract/text_encoding.h"

namespace tovrik {

ConditionMatcher::ConditionMatcher(const ConditionTable& table, std::string_view sample) : table_(table) {
    std::map<std::string, std::uint32_t> patternIds;
    std::vector<std::vector<std::uint32_t>> rows;
    for (int r = 1; r <= table.S_Cnt; ++r) {
        if (table.unmatchable[r]) continue;
        std::vector<std::uint32_t> ids;
        for (int k = 1; k <= table.S_Num[r]; ++k) {
            const std::string& condition = table.S_Str[r][k];
            if (condition.empty()) continue;  // holds in every line that is not empty
            auto [it, added] = patternIds.emplace(condition, static_cast<std::uint32_t>(patterns_.size()));
            if (added) patterns_.push_back(condition);
            if (std::find(ids.begin(), ids.end(), it->second) == ids.end()) ids.push_back(it->second);
        }
        if (ids.empty()) {
            // A row of empty conditions holds for every line that is not empty,
            // and one holding row is enough.
            mode_ = Mode::EveryNonEmptyLine;
            patterns_.clear();
            return;
        }
        rows.push_back(std::move(ids));
    }
    if (patterns_.empty()) return;  // no rows: nothing is selected
    mode_ = Mode::Match;

    // A row is looked at only when its key, the pattern of the row that the
    // fewest rows share, was found: a condition common to many rows (a state,
    // say) then costs nothing more than being noted.
    std::vector<std::uint32_t> sharedBy(patterns_.size(), 0);
    for (const auto& row : rows)
        for (std::uint32_t id : row) ++sharedBy[id];
    std::vector<std::vector<KeyedRow>> keyed(patterns_.size());
    for (const auto& row : rows) {
        std::uint32_t key = *std::min_element(row.begin(), row.end(), [&](std::uint32_t a, std::uint32_t b) {
            return sharedBy[a] != sharedBy[b] ? sharedBy[a] < sharedBy[b]
                                              : patterns_[a].size() > patterns_[b].size();
        });
        KeyedRow keyedRow{static_cast<std::uint32_t>(otherPatterns_.size()), 0, 0};
        for (std::uint32_t id : row) {
            keyedRow.signature |= signature_bit(id);
            if (id != key) otherPatterns_.push_back(id);
        }
        keyedRow.end = static_cast<std::uint32_t>(otherPatterns_.size());
        keyed[key].push_back(keyedRow);
    }
    // All rows in one array, those of one key side by side.
    for (const auto& keyRows : keyed) {
        keyedRowsStart_.push_back(static_cast<std::uint32_t>(keyedRows_.size()));
        keyedRows_.insert(keyedRows_.end(), keyRows.begin(), keyRows.end());
    }
    keyedRowsStart_.push_back(static_cast<std::uint32_t>(keyedRows_.size()));
    // Characters are cut alike in the pattern and in a line from the pattern's
    // start on, all but the last one: a lone last byte that could begin a
    // character may join the byte after it in the line.
    for (const std::string& pattern : patterns_) {
        std::size_t last = 0, length = 0;
        for (std::size_t i = 0; i < pattern.size(); i += length) {
            last = i;
            length = char_length(table.encoding, pattern, i);
        }
        const auto lastByte = static_cast<unsigned char>(pattern[last]);
        const bool whole = length > 1 || (table.encoding == Encoding::Utf8 ? lastByte < 0x80 : !sjis::is_lead(lastByte));
        endsWhole_.push_back(whole ? 1 : 0);
        lengths_.push_back(static_cast<std::uint32_t>(pattern.size()));
    }
    finder_ = build_literal_finder(patterns_, sample);
}

ConditionMatcher::~ConditionMatcher() = default;

}  // namespace tovrik
