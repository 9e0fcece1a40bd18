#include "extract/line_selector.h"

namespace tovrik {

LineSelector::LineSelector(const ConditionTable& table) : table_(table) {}

LineSelector::~LineSelector() = default;

void LineSelector::select(std::string_view block, LineEnd lineEnd, std::vector<std::string_view>& selected) {
    for_each_line(block, lineEnd, [&](std::string_view line) {
        if (selects(table_, line)) selected.push_back(line);
    });
}

}  // namespace tovrik
