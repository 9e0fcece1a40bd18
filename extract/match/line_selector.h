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

    const ConditionMatcher& matcher_;
    // Patterns found in the current line; marks are reset by moving to a new line number.
    std::uint64_t lineNumber_ = 0;
    std::vector<std::uint64_t> patternSeenOn_;
    std::vector<std::uint32_t> seenInLine_;
    std::uint64_t lineSignature_ = 0;  // signature bits of seenInLine_
    std::string lowestBlock_;  // the block's lowest spelling, when the matcher reads that
};

}  // namespace tovrik
