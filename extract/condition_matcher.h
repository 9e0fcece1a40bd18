#pragma once
// A condition table compiled for the fast selection: the distinct conditions
// as the literals of one multi-literal matcher, and the rows keyed by their
// least shared condition. It is built once per list file, never changes after,
// and is shared by every worker; each worker keeps its own LineSelector.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "extract/condition_list.h"

struct hs_database;

namespace tovrik {

class ConditionMatcher {
public:
    explicit ConditionMatcher(const ConditionTable& table);
    ~ConditionMatcher();
    ConditionMatcher(const ConditionMatcher&) = delete;
    ConditionMatcher& operator=(const ConditionMatcher&) = delete;

    enum class Mode {
        None,               // no rows: nothing is selected
        EveryNonEmptyLine,  // a row of empty conditions only
        Match,              // the matcher finds the conditions
        Reference,          // a condition the matcher cannot look for: line by line, as the reference reads
    };
    Mode mode() const { return mode_; }
    const ConditionTable& table() const { return table_; }

    // Conditions are numbered as the matcher's patterns.
    struct Pattern {
        std::string text;           // the whole condition
        std::size_t literalOffset;  // the part of it the matcher looks for
        std::size_t literalLength;
    };
    const std::vector<Pattern>& patterns() const { return patterns_; }

    // The rows whose key is pattern p, each as the range of its other patterns
    // in other_patterns().
    struct KeyedRow {
        std::uint32_t begin, end;
    };
    const KeyedRow* rows_keyed_by(std::uint32_t p, const KeyedRow*& end) const {
        end = keyedRows_.data() + keyedRowsStart_[p + 1];
        return keyedRows_.data() + keyedRowsStart_[p];
    }
    std::uint32_t other_pattern(std::uint32_t k) const { return otherPatterns_[k]; }

    hs_database* database() const { return database_; }

private:
    const ConditionTable& table_;
    Mode mode_ = Mode::None;
    std::vector<Pattern> patterns_;
    std::vector<KeyedRow> keyedRows_;
    std::vector<std::uint32_t> keyedRowsStart_;  // rows of key p: keyedRowsStart_[p] to [p + 1]
    std::vector<std::uint32_t> otherPatterns_;
    hs_database* database_ = nullptr;
};

}  // namespace tovrik
