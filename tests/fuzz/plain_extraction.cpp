#include "tests/fuzz/plain_extraction.h"

#include <memory>
#include <optional>

#include "extract/condition_list.h"
#include "extract/limits.h"
#include "extract/reference_selection.h"
#include "extract/text_encoding.h"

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

namespace {

// A file's encoding, and its text without a UTF-8 byte-order mark.
struct EncodedText {
    Encoding encoding;
    bool byteOrderMark;  // left out of text
    std::string_view text;
};

EncodedText encoded(std::string_view file, std::optional<Encoding> given) {
    const std::string_view start = file.substr(0, kEncodingSampleBytes);
    const DetectedEncoding detected = detect_encoding(start, start.size() < kEncodingSampleBytes);
    EncodedText result{given.value_or(detected.encoding), false, file};
    if (detected.byteOrderMark && result.encoding == Encoding::Utf8) {
        result.byteOrderMark = true;
        result.text.remove_prefix(kUtf8Bom.size());
    }
    return result;
}

}  // namespace

PlainOutput plain_extraction(const FuzzCase& fuzzCase) {
    const EncodedText list = encoded(fuzzCase.list, fuzzCase.encoding);
    const EncodedText csv = encoded(fuzzCase.csv, fuzzCase.encoding);

    auto table = std::make_unique<ConditionTable>();
    table->encoding = list.encoding;
    PlainOutput out;
    for (std::string_view line : file_lines(list.text)) {
        if (!line.empty() && line.front() == '\'') continue;
        if (table->S_Cnt == S_Max1) {
            ++out.rowsNotUsed;
            continue;
        }
        ++table->S_Cnt;
        out.conditionsNotUsed += split_row(line, *table, table->S_Cnt);
    }
    out.unconverted = convert_conditions(*table, csv.encoding);

    const std::vector<std::string_view> lines = file_lines(csv.text);
    ColumnSelection columns = fuzzCase.columns;
    if (fuzzCase.columnsFromFirstLine) {
        const std::size_t named = lines.empty() ? 0 : column_names(lines.front()).size();
        for (std::size_t c = 0; c < columns.size(); ++c) columns[c] = c < named;
    }

    if (csv.byteOrderMark) out.bytes += kUtf8Bom;
    bool first = true;
    for (std::string_view line : lines) {
        const bool header = first && fuzzCase.headerOption;
        first = false;
        if (!header && !reference_selects(*table, line)) continue;
        out.bytes += projection(line, columns);
        out.bytes += "\r\n";
        if (!header) ++out.count;
    }
    return out;
}

}  // namespace tovrik::fuzz
