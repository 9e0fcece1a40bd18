#include "tests/fuzz/plain_extraction.h"

#include <memory>

#include "extract/condition_list.h"
#include "extract/limits.h"
#include "extract/reference_selection.h"

namespace tovrik::fuzz {

std::vector<std::string_view> file_lines(std::string_view text) {
    const std::size_t firstEnd = text.find_first_of("\r\n");
    std::vector<std::string_view> lines;
    if (firstEnd == std::string_view::npos) {
        if (!text.empty()) lines.push_back(text);
        return lines;
    }
    const bool lf = text[firstEnd] == '\n';
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = text.find(lf ? '\n' : '\r', pos);
        if (at == std::string_view::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        std::size_t length = at - pos;
        std::size_t next = at + 1;
        if (lf && length > 0 && text[at - 1] == '\r') --length;
        if (!lf && next < text.size() && text[next] == '\n') ++next;
        lines.push_back(text.substr(pos, length));
        pos = next;
    }
    return lines;
}

PlainOutput plain_extraction(std::string_view list, std::string_view csv, bool headerOption,
                             bool columnsFromFirstLine, ColumnSelection columns) {
    auto table = std::make_unique<ConditionTable>();
    for (std::string_view line : file_lines(list)) {
        if (table->S_Cnt == S_Max1) break;
        if (!line.empty() && line.front() == '\'') continue;
        ++table->S_Cnt;
        split_row(line, *table, table->S_Cnt);
    }

    const std::vector<std::string_view> lines = file_lines(csv);
    if (columnsFromFirstLine) {
        const std::size_t named = lines.empty() ? 0 : column_names(lines.front()).size();
        for (std::size_t c = 0; c < columns.size(); ++c) columns[c] = c < named;
    }

    PlainOutput out;
    bool first = true;
    for (std::string_view line : lines) {
        const bool header = first && headerOption;
        first = false;
        if (!header && !reference_selects(*table, line)) continue;
        out.bytes += projection(line, columns);
        out.bytes += "\r\n";
        if (!header) ++out.count;
    }
    return out;
}

}  // namespace tovrik::fuzz
