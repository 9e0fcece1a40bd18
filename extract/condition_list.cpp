#include "extract/condition_list.h"

#include "extract/line_reader.h"
#include "extract/text_conversion.h"

namespace tovrik {

void split_row(std::string_view line, ConditionTable& table, int r) {
    std::size_t pos = 0;  // where the next piece begins
    int n = 0;
    while (n <= S_Max2 - 1) {
        std::size_t bar = find_char(table.encoding, line, '|', pos);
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

void read_condition_list(const std::string& path, ConditionTable& table, std::optional<Encoding> encoding) {
    LineReader reader(path);
    const DetectedEncoding detected = reader.tell_encoding(!encoding);
    table.encoding = encoding.value_or(detected.encoding);
    if (detected.byteOrderMark && table.encoding == Encoding::Utf8) reader.skip_start(kUtf8Bom.size());
    table.unmatchable.fill(false);
    table.S_Cnt = 0;
    std::string_view line;
    while (table.S_Cnt <= S_Max1 - 1 && reader.next_line(line)) {
        if (!line.empty() && line.front() == '\'') continue;
        ++table.S_Cnt;
        split_row(line, table, table.S_Cnt);
    }
}

bool reads_alike_in_both(const ConditionTable& table) {
    for (int r = 1; r <= table.S_Cnt; ++r)
        for (int k = 1; k <= table.S_Num[r]; ++k)
            for (const char ch : table.S_Str[r][k])
                if (static_cast<unsigned char>(ch) >= 0x40) return false;
    return true;
}

int convert_conditions(ConditionTable& table, Encoding to) {
    int failed = 0;
    if (table.encoding != to) {
        for (int r = 1; r <= table.S_Cnt; ++r) {
            for (int k = 1; k <= table.S_Num[r]; ++k) {
                std::optional<std::string> converted = convert_text(table.S_Str[r][k], table.encoding, to);
                if (converted) {
                    table.S_Str[r][k] = std::move(*converted);
                } else {
                    table.unmatchable[r] = true;
                    ++failed;
                }
            }
        }
    }
    table.encoding = to;
    return failed;
}

}  // namespace tovrik
