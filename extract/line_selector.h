#pragma once
// Picks the lines of a block that a condition table selects.

#include <memory>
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

    // Appends the selected lines of a block from LineReader::next_block, in order.
    void select(std::string_view block, LineEnd lineEnd, std::vector<std::string_view>& selected);

private:
    const ConditionTable& table_;
};

}  // namespace tovrik
