#include "extract/condition_list.h"

#include "extract/file_error.h"
#include "extract/line_reader.h"
#include "extract/text/text_conversion.h"

namespace tovrik {

int split_row(std::string_view line, ConditionTable& table, int r) {
    std::size_t pos = 0;  // where the next piece begins
    int n = 0;
    while (n <= S_Max2 - 1) {
        std::size_t bar = find_char(table.encoding, line, '|', pos);
        if (bar == std::string_view::npos) break;
        ++n;
        table.S_Str[r][n] = std::string(line.substr(pos, bar - pos));
        pos = bar + 1;
    }
    int leftOut = 0;
    if (n < S_Max2) {
        ++n;
        table.S_Str[r][n] = std::string(line.substr(pos));
    } else {
        // The pieces after the last bar taken. An empty one is not counted:
        // it is in every line, so leaving it out changes nothing.
        for (;;) {
            const std::size_t bar = find_char(table.encoding, line, '|', pos);
            const std::size_t end = bar == std::string_view::npos ? line.size() : bar;
            if (end > pos) ++leftOut;
            if (bar == std::string_view::npos) break;
            pos = bar + 1;
        }
    }
    table.S_Num[r] = n;
    return leftOut;
}

namespace {

// The rows of the rest of a list file once S_Max1 rows have been taken: its
// lines that do not begin with "'", counted a piece at a time, so that a long
// line is never held.
std::int64_t count_rows_left(LineReader& reader) {
    LineEnd lineEnd = reader.line_end();
    std::int64_t rows = 0;
    bool atLineStart = true;  // the next byte begins a line
    bool afterCr = false;     // the byte before ended a line at a CR, whose LF may follow
    std::string_view piece;
    while (reader.next_raw_piece(piece)) {
        for (const char c : piece) {
            if (afterCr) {
                afterCr = false;
                if (c == '\n') continue;
            }
            if (atLineStart && c != '\'') ++rows;
            atLineStart = false;
            if (lineEnd == LineEnd::Unknown && (c == '\r' || c == '\n')) lineEnd = c == '\n' ? LineEnd::LF : LineEnd::CR;
            if (lineEnd == LineEnd::LF ? c == '\n' : lineEnd == LineEnd::CR && c == '\r') {
                atLineStart = true;
                afterCr = lineEnd == LineEnd::CR;
            }
        }
    }
    return rows;
}

}  // namespace

void read_condition_list(const std::string& path, ConditionTable& table, std::optional<Encoding> encoding) {
    LineReader reader(path);
    // Read as bytes, UTF-16 text would make conditions that match nothing.
    if (starts_with_utf16_mark(reader.peek_start(2)))
        throw FileError({.kind = RunMessage::Kind::FileIsUtf16, .path = path});
    const DetectedEncoding detected = reader.tell_encoding(!encoding);
    table.encoding = encoding.value_or(detected.encoding);
    table.convertedFromCp932 = false;
    if (detected.byteOrderMark && table.encoding == Encoding::Utf8) reader.skip_start(kUtf8Bom.size());
    table.unmatchable.fill(false);
    table.S_Cnt = 0;
    table.conditionsNotUsed = 0;
    std::string_view line;
    while (table.S_Cnt <= S_Max1 - 1 && reader.next_line(line)) {
        if (!line.empty() && line.front() == '\'') continue;
        ++table.S_Cnt;
        table.conditionsNotUsed += split_row(line, table, table.S_Cnt);
    }
    table.rowsNotUsed = table.S_Cnt == S_Max1 ? count_rows_left(reader) : 0;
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
        table.convertedFromCp932 = table.encoding == Encoding::Cp932;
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
