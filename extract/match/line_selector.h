#pragma once
// Picks the lines of a block that a condition table selects, with one pass of
// the compiled conditions' finder over the whole block rather than one search
// per condition per line. One LineSelector per worker: it holds that worker's
// scratch space and marks; the ConditionMatcher it reads is shared.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extract/match/condition_matcher.h"
#include "extract/line_ends.h"

namespace tovrik {

// The lines of a block that a matcher's lists select, in the block's order,
// each with the lists that select it: those of lines[i] are lists from
// lines[i - 1].listsEnd (0 for the first) to lines[i].listsEnd.
struct BlockSelection {
    struct Line {
        std::string_view text;
        std::uint32_t listsEnd;
    };
    std::vector<Line> lines;
    std::vector<std::uint32_t> lists;

    void clear() {
        lines.clear();
        lists.clear();
    }
    std::uint32_t lists_begin(std::size_t i) const { return i == 0 ? 0 : lines[i - 1].listsEnd; }
};

class LineSelector {
public:
    explicit LineSelector(const ConditionMatcher& matcher);
    LineSelector(const LineSelector&) = delete;
    LineSelector& operator=(const LineSelector&) = delete;

    // The selected lines of a block of whole lines, each with its lists (in
    // place of what `selection` held).
    void select(std::string_view block, LineEnd lineEnd, BlockSelection& selection);
    // Appends the lines of a block that the first list selects, in order.
    void select(std::string_view block, LineEnd lineEnd, std::vector<std::string_view>& selected);

    // When the matcher counts rows: for each row (numbered as the matcher
    // numbers them), the lines of every block this selector has selected in
    // that it holds in; empty otherwise.
    const std::vector<std::int64_t>& row_hits() const { return rowHits_; }

private:
    struct BlockScan;

    void select_by_matches(std::string_view block, LineEnd lineEnd, BlockSelection& selection);
    // select_by_matches in the block's Windows spelling (UTF-8 conditions
    // converted from CP932, too many spellings for the finder).
    // Selects in the matcher's copy of the block (reads_block_copy), and
    // gives each selected line of the copy the block's line of its number.
    void select_in_block_copy(std::string_view block, LineEnd lineEnd, BlockSelection& selection);
    // Whole-field conditions: each field of each line looked up.
    void select_by_fields(std::string_view block, LineEnd lineEnd, BlockSelection& selection);
    // The same for one line, a line of a block (not its copy).
    void decide_by_fields(std::string_view line, BlockSelection& selection);
    // Notes pattern id in the current line; false when it was there already.
    bool note_pattern(std::uint32_t id);
    // Decides the current line once its patterns are noted (and counts its
    // rows when the matcher counts); adds it to the selection when a list takes it.
    void decide_line(std::string_view line, bool listsTaken, BlockSelection& selection);
    // Adds one to each row that holds in the current line.
    void count_holding_rows();
    void add_every_line_lists(std::string_view block, LineEnd lineEnd, BlockSelection& selection);
    // Adds to lists the lists not yet in the current line whose rows hold in
    // it; true once every list the finder decides is in.
    bool take_holding_lists(std::vector<std::uint32_t>& lists);
    // take_holding_lists when the finder decides one list only.
    bool take_the_one_list(std::vector<std::uint32_t>& lists);
    // Whether a row holds in the current line, whatever its list.
    bool line_holds() const;
    // The same over the rows rows_keyed_by(key, end) gives for each key found.
    template <class RowsKeyedBy>
    bool a_row_holds(RowsKeyedBy rows_keyed_by) const;
    // The same, rows that are only counted too.
    bool row_may_hold() const;
    // Whether the row's patterns past what its signature tells are all in the current line.
    bool others_in_line(const ConditionMatcher::KeyedRow& row) const;

    // The relations the fields below state; true, or an assert fails. For
    // assert() only, between blocks.
    bool check_invariants() const;

    const ConditionMatcher& matcher_;
    // The number of the current line, counted over every block this selector
    // has seen: a new line needs no clearing of patternSeenOn_.
    std::uint64_t lineNumber_ = 0;
    // For each pattern, the number of the last line it was found in (0: none);
    // one entry per pattern of the matcher, none above lineNumber_.
    std::vector<std::uint64_t> patternSeenOn_;
    // The patterns found in the current line, each once: exactly those whose
    // patternSeenOn_ is lineNumber_. Empty between blocks.
    std::vector<std::uint32_t> seenInLine_;
    // The signature bits of seenInLine_ ORed together; 0 between blocks.
    std::uint64_t lineSignature_ = 0;
    // For each list, the number of the last line known to be selected for it
    // (0: none); one entry per list of the matcher, none above lineNumber_.
    std::vector<std::uint64_t> listTakenOn_;
    // How many lists the current line is selected for: those whose
    // listTakenOn_ is lineNumber_. 0 between blocks.
    std::uint32_t listsInLine_ = 0;
    BlockSelection withEveryLine_;   // add_every_line_lists' room
    BlockSelection forFirstList_;    // the room of select for the first list
    std::string lowestBlock_;  // the block's lowest spelling or its copy, when the matcher reads that
    std::vector<std::string_view> blockLines_;  // the block's lines, to stand for those of its copy
    std::vector<FoldShift> shifts_;             // where the folded copy's offsets stand in the block
    BlockSelection confirmed_;                  // select_in_block_copy's room
    BlockSelection candidates_;                 // the lines where a whole-field condition occurs
    std::string fieldText_, fieldKey_;          // select_by_fields' room
    std::optional<FoldedPrefix> prefix_;        // when the matcher folds at anchors: the finder's room
    // One count per row when the matcher counts rows (row_hits); else empty.
    std::vector<std::int64_t> rowHits_;
};

}  // namespace tovrik
