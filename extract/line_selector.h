#pragma once
// Picks the lines of a block that a condition table selects, with one pass of
// a multi-literal matcher over the whole block rather than one search per
// condition per line.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "extract/condition_list.h"
#include "extract/line_reader.h"

namespace tovrik {

class LineSelector {
public:
    explicit LineSelector(const ConditionTable& table);
    ~LineSelector();
    LineSelector(const LineSelector&) = delete;
    LineSelector& operator=(const LineSelector&) = delete;

    // Appends the selected lines of a block from LineReader::take_block, in order.
    void select(std::string_view block, LineEnd lineEnd, std::vector<std::string_view>& selected);

private:
    struct Matcher;  // the compiled literals
    struct BlockScan;

    enum class Mode { None, EveryNonEmptyLine, Match, Plain };
    Mode mode_ = Mode::None;
    const ConditionTable& table_;  // for blocks too large for the matcher

    bool line_holds() const;

    // Distinct non-empty conditions are the matcher's patterns.
    std::vector<std::string> patterns_;
    std::vector<std::size_t> patternLength_;
    std::vector<std::size_t> literalOffset_, literalLength_;  // the part the matcher looks for
    std::vector<std::vector<std::uint32_t>> rows_;  // the patterns of each row, while building

    // Rows are looked at only when their key pattern was found; each keeps the
    // range of its other patterns in otherPatterns_.
    struct KeyedRow {
        std::uint32_t begin, end;
    };
    std::vector<KeyedRow> keyedRows_;
    std::vector<std::uint32_t> keyedRowsStart_;  // rows of key p: keyedRowsStart_[p] to [p + 1]
    std::vector<std::uint32_t> otherPatterns_;

    // Patterns found in the current line; marks are reset by moving to a new line number.
    std::uint64_t lineNumber_ = 0;
    std::vector<std::uint64_t> patternSeenOn_;
    std::vector<std::uint32_t> seenInLine_;

    std::unique_ptr<Matcher> matcher_;
};

}  // namespace tovrik
