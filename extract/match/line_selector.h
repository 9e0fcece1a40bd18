#pragma once
// Picks the lines of a block that a condition table selects, with one pass of
// the compiled conditions' finder over the whole block rather than one search
// per condition per line. One LineSelector per worker: it holds that worker's
// scratch space and marks; the ConditionMatcher it reads is shared.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "extract/match/condition_matcher.h"
#include "extract/line_ends.h"

namespace tovrik {

class LineSelector {
public:
    explicit LineSelector(const ConditionMatcher& matcher);
    LineSelector(const LineSelector&) = delete;
    LineSelector& operator=(const LineSelector&) = delete;

    // Appends the selected lines of a block of whole lines, in order.
    void select(std::string_view block, LineEnd lineEnd, std::vector<std::string_view>& selected);

private:
    struct BlockScan;

    void select_by_matches(std::string_view block, LineEnd lineEnd, std::vector<std::string_view>& selected);
    bool line_holds() const;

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
    std::string lowestBlock_;  // the block's lowest spelling, when the matcher reads that
};

}  // namespace tovrik
