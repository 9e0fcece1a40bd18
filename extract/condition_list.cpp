#include "extract/condition_list.h"

#include "extract/line_reader.h"
#include "extract/sjis.h"

namespace tovrik {

void split_row(std::string_view line, ConditionTable& table, int r) {
    std::size_t pos = 0;  // where the next piece begins
    int n = 0;
    while (n <= S_Max2 - 1) {
        std::size_t bar = sjis::find_char(line, '|', pos);
        if (bar == std::string_view::npos) break;
        ++n;
        table.S_Str[r][n] = std::string(line.substr(pos, bar - pos));
        pos = bar + 1;
    }
    if (n < S_Max2) {
        ++n;
        table.S_Str[r][n] = std::string(line.substr(pos));
    }
    table.S_Num[r] = n;
}

void read_condition_list(const std::string& path, ConditionTable& table) {
    LineReader reader(path);
    table.S_Cnt = 0;
    std::string_view line;
    while (table.S_Cnt <= S_Max1 - 1 && reader.next_line(line)) {
        if (!line.empty() && line.front() == '\'') continue;
        ++table.S_Cnt;
        split_row(line, table, table.S_Cnt);
    }
}

}  // namespace tovrik
