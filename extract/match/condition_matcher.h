#pragma once
// The condition tables of the list files one pass over the CSV serves
// ("lists", numbered from 0), compiled together for the fast selection: the
// distinct conditions of them all as the literals of one LiteralFinder (a
// CP932 condition as each of its spellings, cp932.h: a character with two or
// three codes matches every one of them; in UTF-8 one converted from CP932 as
// each of its Unicode spellings, cp932_unicode.h), and every list's rows keyed by
// their least shared condition and tagged with their list. So a block is
// searched once however many lists there are. It is built once per pass,
// never changes after, and is shared by every worker; each worker keeps its
// own LineSelector.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "extract/condition_list.h"
#include "extract/match/literal_finder.h"
#include "extract/text/text_encoding.h"

namespace tovrik {

class ConditionMatcher {
public:
    // The tables, all in one encoding, must outlive the matcher. sample: the
    // start of the CSV, to judge which bytes are rare; may be empty.
    explicit ConditionMatcher(std::vector<const ConditionTable*> tables, std::string_view sample = {});
    // One list file's table.
    explicit ConditionMatcher(const ConditionTable& table, std::string_view sample = {});
    ~ConditionMatcher();
    ConditionMatcher(const ConditionMatcher&) = delete;
    ConditionMatcher& operator=(const ConditionMatcher&) = delete;

    std::uint32_t list_count() const { return static_cast<std::uint32_t>(tables_.size()); }
    const ConditionTable& table(std::uint32_t list) const { return *tables_[list]; }
    Encoding encoding() const { return encoding_; }
    // The lists with a row of empty conditions only, in rising order: each
    // selects every line that is not empty.
    const std::vector<std::uint32_t>& every_line_lists() const { return everyLineLists_; }
    // How many lists the finder's occurrences decide: those with rows that
    // are neither empty nor unmatchable, and not among every_line_lists().
    std::uint32_t found_list_count() const { return foundListCount_; }
    // The first of those lists (the only one when there is one).
    std::uint32_t found_lists_first() const { return foundListsFirst_; }

    // Most literals the finder is given: a list of 3,000 conditions, each with
    // a character of three codes, stays below it.
    static constexpr std::size_t kMostLiterals = 16384;
    // Most bytes of the spellings besides the conditions as written.
    static constexpr std::size_t kMostExtraLiteralBytes = std::size_t{8} << 20;
    // Whether the literals are the conditions' lowest spellings alone (too
    // many spellings for the finder), to be found in each block's lowest
    // spelling: in CP932 that of cp932.h, which keeps the block's length and
    // cuts; in UTF-8 its Windows spelling (cp932_unicode.h), which keeps its
    // lines but not their lengths.
    bool reads_lowest_spelling() const { return lowestBlocks_; }
    // When reads_lowest_spelling() in UTF-8: whether the lines found for the
    // list are only those that may hold its rows (it has a condition to be
    // matched as written with a character of two spellings), each to be
    // checked with reference_selects.
    bool checked_by_reference(std::uint32_t list) const {
        return !listsCheckedByReference_.empty() && listsCheckedByReference_[list];
    }

    // The distinct non-empty conditions ("patterns", numbered from 0; two
    // spellings of one CP932 condition are one) and the finder's literals,
    // every spelling of each.
    std::size_t pattern_count() const { return patternCount_; }
    const std::vector<std::string>& literals() const { return literals_; }
    std::uint32_t pattern_of(std::uint32_t literal) const { return literalPattern_[literal]; }

    // The rows whose key is pattern p, each as the range of its other patterns
    // in other_patterns(), with its list and the signature bits of all its
    // patterns.
    struct KeyedRow {
        std::uint32_t begin, end;
        std::uint32_t list;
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
    std::vector<const ConditionTable*> tables_;
    Encoding encoding_ = Encoding::Cp932;
    std::vector<std::uint32_t> everyLineLists_;
    std::uint32_t foundListCount_ = 0;
    std::uint32_t foundListsFirst_ = 0;
    std::size_t patternCount_ = 0;
    bool lowestBlocks_ = false;
    // One flag per list when lowestBlocks_ in UTF-8, else empty: checked_by_reference.
    std::vector<bool> listsCheckedByReference_;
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
