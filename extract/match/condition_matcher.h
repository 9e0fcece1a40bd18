#pragma once
// A condition table compiled for the fast selection: the distinct conditions
// as the literals of one LiteralFinder (a CP932 condition as each of its
// spellings, cp932.h: a character with two or three codes matches every one
// of them), and the rows keyed by their least shared condition. It is built
// once per list file, never changes after, and is shared by every worker;
// each worker keeps its own LineSelector.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "extract/condition_list.h"
#include "extract/match/literal_finder.h"

namespace tovrik {

class ConditionMatcher {
public:
    // sample: the start of the CSV, to judge which bytes are rare; may be empty.
    explicit ConditionMatcher(const ConditionTable& table, std::string_view sample = {});
    ~ConditionMatcher();
    ConditionMatcher(const ConditionMatcher&) = delete;
    ConditionMatcher& operator=(const ConditionMatcher&) = delete;

    enum class Mode {
        None,               // no rows: nothing is selected
        EveryNonEmptyLine,  // a row of empty conditions only
        Match,              // the finder finds the conditions
    };
    Mode mode() const { return mode_; }
    const ConditionTable& table() const { return table_; }

    // Most literals the finder is given: a list of 3,000 conditions, each with
    // a character of three codes, stays below it.
    static constexpr std::size_t kMostLiterals = 16384;
    // Most bytes of the spellings besides the conditions as written.
    static constexpr std::size_t kMostExtraLiteralBytes = std::size_t{8} << 20;
    // Whether the literals are the conditions' lowest spellings alone (too
    // many spellings for the finder), to be found in each block's lowest
    // spelling (cp932.h), which keeps the block's length and cuts.
    bool reads_lowest_spelling() const { return lowestBlocks_; }

    // The distinct non-empty conditions ("patterns", numbered from 0; two
    // spellings of one CP932 condition are one) and the finder's literals,
    // every spelling of each.
    std::size_t pattern_count() const { return patternCount_; }
    const std::vector<std::string>& literals() const { return literals_; }
    std::uint32_t pattern_of(std::uint32_t literal) const { return literalPattern_[literal]; }

    // The rows whose key is pattern p, each as the range of its other patterns
    // in other_patterns(), with the signature bits of all its patterns.
    struct KeyedRow {
        std::uint32_t begin, end;
        std::uint64_t signature;
    };
    // A pattern's bit in a signature: a row can hold only when the signature of
    // the patterns found covers the row's, which one test tells.
    static std::uint64_t signature_bit(std::uint32_t p) { return std::uint64_t{1} << (p & 63); }
    const KeyedRow* rows_keyed_by(std::uint32_t p, const KeyedRow*& end) const {
        end = keyedRows_.data() + keyedRowsStart_[p + 1];
        return keyedRows_.data() + keyedRowsStart_[p];
    }
    std::uint32_t other_pattern(std::uint32_t k) const { return otherPatterns_[k]; }

    const LiteralFinder& finder() const { return *finder_; }

    // Whether literal l, found starting on a character boundary, surely ends
    // on one too, whatever byte follows it: its last character is whole.
    bool ends_whole(std::uint32_t l) const { return endsWhole_[l] != 0; }
    std::size_t literal_length(std::uint32_t l) const { return lengths_[l]; }

private:
    const ConditionTable& table_;
    Mode mode_ = Mode::None;
    std::size_t patternCount_ = 0;
    bool lowestBlocks_ = false;
    std::vector<std::string> literals_;
    std::vector<std::uint32_t> literalPattern_;
    std::vector<KeyedRow> keyedRows_;
    std::vector<std::uint32_t> keyedRowsStart_;  // rows of key p: keyedRowsStart_[p] to [p + 1]
    std::vector<std::uint32_t> otherPatterns_;
    std::vector<std::uint8_t> endsWhole_;  // of the literals
    std::vector<std::uint32_t> lengths_;   // of the literals, side by side
    std::unique_ptr<LiteralFinder> finder_;
};

}  // namespace tovrik
