#include "extract/condition_matcher.h"

#include <algorithm>
#include <hs/hs.h>
#include <map>
#include <stdexcept>

namespace tovrik {

namespace {

// The matcher takes literals of limited length and none that begins with a NUL
// byte. A condition it cannot take whole is looked for by the part it can
// take, and the whole is compared where that part is found.
constexpr std::size_t kLongestLiteral = 1024;

ConditionMatcher::Pattern make_pattern(const std::string& condition) {
    std::size_t offset = condition.find_first_not_of('\0');
    if (offset == std::string::npos) return {condition, 0, 0};  // NUL bytes only: not for the matcher
    return {condition, offset, std::min(condition.size() - offset, kLongestLiteral)};
}

hs_database* compile(const std::vector<ConditionMatcher::Pattern>& patterns) {
    std::vector<const char*> texts;
    std::vector<std::size_t> lengths;
    std::vector<unsigned> flags(patterns.size(), 0), ids;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        texts.push_back(patterns[i].text.data() + patterns[i].literalOffset);
        lengths.push_back(patterns[i].literalLength);
        ids.push_back(static_cast<unsigned>(i));
    }
    hs_database_t* database = nullptr;
    hs_compile_error_t* error = nullptr;
    if (hs_compile_lit_multi(texts.data(), flags.data(), ids.data(), lengths.data(),
                             static_cast<unsigned>(patterns.size()), HS_MODE_BLOCK, nullptr, &database,
                             &error) != HS_SUCCESS) {
        std::string message = error && error->message ? error->message : "compile failed";
        hs_free_compile_error(error);
        throw std::runtime_error("condition matcher: " + message);
    }
    return database;
}

}  // namespace

ConditionMatcher::ConditionMatcher(const ConditionTable& table) : table_(table) {
    std::map<std::string, std::uint32_t> patternIds;
    std::vector<std::vector<std::uint32_t>> rows;
    for (int r = 1; r <= table.S_Cnt; ++r) {
        std::vector<std::uint32_t> ids;
        for (int k = 1; k <= table.S_Num[r]; ++k) {
            const std::string& condition = table.S_Str[r][k];
            if (condition.empty()) continue;  // holds in every line that is not empty
            auto [it, added] = patternIds.emplace(condition, static_cast<std::uint32_t>(patterns_.size()));
            if (added) patterns_.push_back(make_pattern(condition));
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
    for (const Pattern& p : patterns_) {
        if (p.literalLength == 0) {
            mode_ = Mode::Reference;
            return;
        }
    }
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
                                              : patterns_[a].text.size() > patterns_[b].text.size();
        });
        KeyedRow keyedRow{static_cast<std::uint32_t>(otherPatterns_.size()), 0};
        for (std::uint32_t id : row)
            if (id != key) otherPatterns_.push_back(id);
        keyedRow.end = static_cast<std::uint32_t>(otherPatterns_.size());
        keyed[key].push_back(keyedRow);
    }
    // All rows in one array, those of one key side by side.
    for (const auto& keyRows : keyed) {
        keyedRowsStart_.push_back(static_cast<std::uint32_t>(keyedRows_.size()));
        keyedRows_.insert(keyedRows_.end(), keyRows.begin(), keyRows.end());
    }
    keyedRowsStart_.push_back(static_cast<std::uint32_t>(keyedRows_.size()));
    database_ = compile(patterns_);
}

ConditionMatcher::~ConditionMatcher() { hs_free_database(database_); }

}  // namespace tovrik
