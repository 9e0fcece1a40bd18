#pragma once
// The condition lists of the list files one pass over the CSV serves
// ("lists", numbered from 0), compiled together for the fast selection: the
// distinct conditions of them all as the literals of one LiteralFinder (a
// CP932 condition as each of its spellings, cp932.h: a character with two or
// three codes matches every one of them; in UTF-8 one converted from CP932 as
// each of its Unicode spellings, cp932_unicode.h), and every list's rows keyed by
// their least shared condition and tagged with their list. So a block is
// searched once however many lists there are. It is built once per pass,
// never changes after, and is shared by every worker; each worker keeps its
// own LineSelector.
//
// The lists of one matcher share their find options: how lines and
// conditions are compared (folded or not, conditions.h's Folding), and how
// conditions hold. Conditions that hold anywhere are found by the finder
// (in the block's folded copy when the lists fold); whole-field ones are
// looked up field by field (fieldPatterns), which costs the same however
// many there are.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "extract/condition_list.h"
#include "extract/match/literal_finder.h"
#include "extract/text/folding.h"
#include "extract/text/text_encoding.h"

namespace tovrik {

class ConditionMatcher {
public:
    // The lists, all in one encoding and of one folding, quoting and hold,
    // must outlive the matcher. sample: the start of the CSV, to judge which
    // bytes are rare; may be empty. countRows: every row is looked at in
    // every line, so that each row's lines can be counted (LineSelector's
    // row_hits); without it the first row that holds decides a line.
    explicit ConditionMatcher(std::vector<const ConditionList*> lists, std::string_view sample = {},
                              bool countRows = false);
    // One list file's conditions.
    explicit ConditionMatcher(const ConditionList& list, std::string_view sample = {}, bool countRows = false);
    ~ConditionMatcher();
    ConditionMatcher(const ConditionMatcher&) = delete;
    ConditionMatcher& operator=(const ConditionMatcher&) = delete;

    std::uint32_t list_count() const { return static_cast<std::uint32_t>(lists_.size()); }
    const ConditionList& list(std::uint32_t list) const { return *lists_[list]; }
    Encoding encoding() const { return encoding_; }
    // The lists with a row of empty conditions only, in rising order: each
    // selects every line that is not empty.
    const std::vector<std::uint32_t>& every_line_lists() const { return everyLineLists_; }
    // How many lists the finder's occurrences decide: those with rows that
    // are neither empty nor unmatchable, and not among every_line_lists().
    std::uint32_t found_list_count() const { return foundListCount_; }
    // The first of those lists (the only one when there is one).
    std::uint32_t found_lists_first() const { return foundListsFirst_; }

    // Most literals the finder is given besides one for each condition (its
    // other spellings): a list of 3,000 conditions, each with a character of
    // three codes, stays below it.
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
    std::uint32_t pattern_of(std::uint32_t literal) const { return literalFacts_[literal].pattern; }

    // The rows whose key is pattern p, each as the range of its other patterns
    // in other_patterns(), with its list and the signature bits of all its
    // patterns.
    struct KeyedRow {
        std::uint32_t begin, end;
        std::uint32_t list;
        std::uint32_t row;  // its number over all lists (row_base)
        std::uint64_t signature;
    };
    static constexpr std::uint32_t kNoPattern = 0xFFFFFFFF;
    // A pattern's bit in a signature: a row can hold only when the signature of
    // the patterns found covers the row's, which one test tells.
    static std::uint64_t signature_bit(std::uint32_t p) { return std::uint64_t{1} << (p & 63); }
    const KeyedRow* rows_keyed_by(std::uint32_t p, const KeyedRow*& end) const {
        end = keyedRows_.data() + keyedRowsStart_[p + 1];
        return keyedRows_.data() + keyedRowsStart_[p];
    }
    std::uint32_t other_pattern(std::uint32_t k) const { return otherPatterns_[k]; }

    // Row numbers over all lists: list l's row r is row_base(l) + r.
    std::uint32_t row_base(std::uint32_t list) const { return rowBase_[list]; }
    std::uint32_t row_count() const { return rowBase_.back(); }
    bool counts_rows() const { return countRows_; }
    // When counting: the rows of empty conditions only, which hold in every
    // line that is not empty, and the rows of lists with such a row, which
    // the lines of those lists do not wait for (rows_keyed_by never gives
    // them) but which are counted all the same: keyed as rows_keyed_by.
    const std::vector<std::uint32_t>& every_line_rows() const { return everyLineRows_; }
    const KeyedRow* counted_rows_keyed_by(std::uint32_t p, const KeyedRow*& end) const {
        end = countedRows_.data() + countedRowsStart_[p + 1];
        return countedRows_.data() + countedRowsStart_[p];
    }

    // How lines and conditions are compared, and how conditions hold.
    const Folding& folding() const { return folding_; }
    bool quoted() const { return quoted_; }
    bool whole_fields() const { return wholeFields_; }
    // Whole-field conditions read plainly are found by the finder too: in
    // the block itself, an occurrence counts only between commas or the
    // line's ends (checks_field_bounds); in a folded copy, where a comma may
    // stand for a full-width one, the lines where one occurs are looked at
    // again field by field (finds_fields_first). Read quoted, so are those
    // of a block without a double quote, whose fields are where the plain
    // reading has them; in other blocks every field of every line is
    // looked up (LineSelector).
    bool checks_field_bounds() const { return wholeFields_ && !reads_block_copy(); }
    bool finds_fields_first() const { return wholeFields_ && reads_block_copy(); }
    // Whether the finder reads a copy of each block rather than the block:
    // its folded copy, or in UTF-8 its Windows spelling (reads_lowest_spelling).
    // A block is not folded when every character of the conditions is its
    // own only spelling under the folding (only_spelt_as_itself).
    bool reads_block_copy() const { return foldsBlocks_ || (lowestBlocks_ && encoding_ == Encoding::Utf8); }
    // That copy of a block, made in room (fold_into): its lines are the
    // block's. byShifts tells whether shifts give where each line of the copy
    // stands in the block (a folded copy); else a line stands for the
    // block's line of its number.
    std::string_view block_copy(std::string_view block, std::string& room, std::vector<FoldShift>* shifts,
                                bool& byShifts) const;
    // Whether some list's lines are checked with the reference (checked_by_reference).
    bool checks_by_reference() const { return !listsCheckedByReference_.empty(); }

    // Whole fields: the pattern a field's text is (kNoPattern for none), as
    // written (spelling 0) or, for conditions converted from CP932 that
    // match both Unicode spellings, in Windows' spelling (spelling 1, which
    // only those need: windows_field_patterns). scratch is room for the
    // text's key.
    std::uint32_t field_pattern(std::string_view fieldText, int spelling, std::string& scratch) const;
    bool windows_field_patterns() const { return !fieldPatterns_[1].empty(); }

    const LiteralFinder& finder() const { return *finder_; }
    // Whether the finder finds the folded conditions in the block as it is,
    // folding it only where a condition may start (LiteralFinder's
    // find_all_folded), rather than in the block's folded copy. Lists that
    // fold and do not hold whole fields are found so when every condition
    // ends in a whole character and the sample does not meet their starts
    // too often.
    bool folds_at_anchors() const { return finder_ && finder_->finds_folded(); }
    // Tests turn folding at anchors off, to check the folded copy on the same lists.
    static void allow_folding_at_anchors(bool allowed);

    // Whether literal l, found starting on a character boundary, surely ends
    // on one too, whatever byte follows it: its last character is whole.
    bool ends_whole(std::uint32_t l) const { return (literalFacts_[l].endsWhole & 1) != 0; }
    // Whether literal l can be a whole field read plainly: it holds no comma.
    bool can_be_field(std::uint32_t l) const { return literalFacts_[l].endsWhole < 2; }
    std::size_t literal_length(std::uint32_t l) const { return literalFacts_[l].length; }
    // Whether literal l, found where it counts, takes the line for the one
    // list the finder decides at once: that list has a row of its pattern
    // alone, and rows are not counted. An id list is decided so without a
    // look at a table of its patterns.
    bool takes_the_line(std::uint32_t l) const { return literalFacts_[l].takesTheLine; }

private:
    // The spelling a condition or a field's text is looked for in: eitherSpelling
    // for a condition converted from CP932 that matches both Unicode spellings.
    std::string key_of(std::string_view text, bool eitherSpelling) const;

    std::vector<const ConditionList*> lists_;
    Encoding encoding_ = Encoding::Cp932;
    Folding folding_;
    // The lists fold, not every literal is only spelt as itself, and the
    // finder does not fold at its anchors.
    bool foldsBlocks_ = false;
    bool quoted_ = false;
    bool wholeFields_ = false;
    bool countRows_ = false;
    std::vector<std::uint32_t> rowBase_;  // one per list and one more: the rows of all
    std::vector<std::uint32_t> everyLineRows_;
    std::vector<KeyedRow> countedRows_;
    std::vector<std::uint32_t> countedRowsStart_;
    // Whole fields: each pattern by its key (key_of), of either spelling.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, std::uint32_t, KeyHash, std::equal_to<>> fieldPatterns_[2];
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
    // What the selector asks of each literal found, side by side: one look
    // in memory for a literal of a long list.
    struct LiteralFacts {
        std::uint32_t pattern;
        std::uint32_t length;
        std::uint8_t endsWhole;  // 1 ends whole, and 2 added for a comma within
        bool takesTheLine;       // takes_the_line
    };
    bool decides_alone(std::uint32_t p) const;
    std::vector<LiteralFacts> literalFacts_;
    std::unique_ptr<LiteralFinder> finder_;
};

}  // namespace tovrik
