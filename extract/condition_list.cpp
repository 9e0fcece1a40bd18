#include "extract/condition_list.h"

#include <iterator>

#include "extract/file_error.h"
#include "extract/line_reader.h"
#include "extract/text/text_conversion.h"

namespace tovrik {

namespace {

// Splits one list line at its "|" characters into row; as add_row.
int split_row(ConditionRow& row, Encoding encoding, std::string_view line, std::int64_t lineNumber,
              const FindOptions& options) {
    row.lineNumber = lineNumber;
    if (options.rowCounts) row.asWritten = std::string(line);  // only the report needs it
    const Condition::Hold hold = options.wholeField ? Condition::Hold::WholeField : Condition::Hold::Anywhere;
    const std::size_t most = options.noLimits ? std::string_view::npos : static_cast<std::size_t>(S_Max2);
    for (std::size_t pos = 0;;) {  // where the next piece begins
        if (row.conditions.size() == most) {
            // The pieces past the limit. An empty one is not counted: it is
            // in every line, so leaving it out changes nothing.
            int leftOut = 0;
            for (;;) {
                const std::size_t bar = find_char(encoding, line, '|', pos);
                const std::size_t end = bar == std::string_view::npos ? line.size() : bar;
                if (end > pos) ++leftOut;
                if (bar == std::string_view::npos) return leftOut;
                pos = bar + 1;
            }
        }
        const std::size_t bar = find_char(encoding, line, '|', pos);
        if (bar == std::string_view::npos) {
            row.conditions.push_back({std::string(line.substr(pos)), hold});
            return 0;
        }
        row.conditions.push_back({std::string(line.substr(pos, bar - pos)), hold});
        pos = bar + 1;
    }
}

}  // namespace

int add_row(ConditionList& list, std::string_view line, std::int64_t lineNumber, const FindOptions& options) {
    return split_row(list.rows.emplace_back(), list.encoding, line, lineNumber, options);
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

void read_condition_list(const std::string& path, ConditionList& list, const ListReading& reading) {
    LineReader reader(path);
    // Read as bytes, UTF-16 text would make conditions that match nothing.
    if (starts_with_utf16_mark(reader.peek_start(2)))
        throw FileError({.kind = RunMessage::Kind::FileIsUtf16, .path = path});
    const DetectedEncoding detected = reader.tell_encoding(!reading.encoding);
    list = ConditionList{};
    list.encoding = reading.encoding.value_or(detected.encoding);
    list.folding = {.ignoreCase = reading.options.ignoreCase, .ignoreWidth = reading.options.ignoreWidth};
    list.quoted = reading.options.quoted;
    if (detected.byteOrderMark && list.encoding == Encoding::Utf8) reader.skip_start(kUtf8Bom.size());
    const std::size_t most = reading.options.noLimits ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(S_Max1);
    // The rows are read into pieces, then moved into one vector of their
    // number: a vector grown row by row would copy itself again and again and
    // end with room to spare (a list of 100,000 rows is held through the
    // pass). A piece is large enough to be given back to the system once
    // moved, rather than left as a hole in the heap.
    constexpr std::size_t kPieceRows = 4096;
    std::vector<std::vector<ConditionRow>> pieces;
    std::size_t rows = 0;
    std::string_view line;
    std::int64_t lineNumber = 0;
    while (rows < most && reader.next_line(line)) {
        ++lineNumber;
        if (!line.empty() && line.front() == '\'') continue;
        if (pieces.empty() || pieces.back().size() == kPieceRows) pieces.emplace_back().reserve(kPieceRows);
        list.conditionsNotUsed += split_row(pieces.back().emplace_back(), list.encoding, line, lineNumber, reading.options);
        ++rows;
    }
    list.rowsNotUsed = rows == most ? count_rows_left(reader) : 0;
    list.rows.reserve(rows);
    for (std::vector<ConditionRow>& piece : pieces) {
        std::move(piece.begin(), piece.end(), std::back_inserter(list.rows));
        std::vector<ConditionRow>().swap(piece);
    }
}

bool reads_alike_in_both(const ConditionList& list) {
    for (const ConditionRow& row : list.rows)
        for (const Condition& condition : row.conditions)
            for (const char ch : condition.text)
                if (static_cast<unsigned char>(ch) >= 0x40) return false;
    return true;
}

int convert_conditions(ConditionList& list, Encoding to) {
    int failed = 0;
    if (list.encoding != to) {
        list.convertedFromCp932 = list.encoding == Encoding::Cp932;
        for (ConditionRow& row : list.rows) {
            for (Condition& condition : row.conditions) {
                std::optional<std::string> converted = convert_text(condition.text, list.encoding, to);
                if (converted) {
                    condition.text = std::move(*converted);
                } else {
                    row.unmatchable = true;
                    ++failed;
                }
            }
            if (std::optional<std::string> written = convert_text(row.asWritten, list.encoding, to))
                row.asWritten = std::move(*written);
        }
    }
    list.encoding = to;
    return failed;
}


}  // namespace tovrik
