#include "tests/fuzz/plain_extraction.h"

#include <memory>
#include <optional>

#include "extract/condition_list.h"
#include "extract/limits.h"
#include "extract/row_count_report.h"
#include "extract/text/text_encoding.h"
#include "tests/fuzz/plain_conditions.h"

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
            // In an LF file a CR at the very end is what is left of a CR LF.
            std::string_view last = text.substr(pos);
            if (lf && last.back() == '\r') last.remove_suffix(1);
            lines.push_back(last);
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

// Whether a sample is valid UTF-8; a character the sample's end cuts off (not
// the file's) counts when some byte after it could go on with it.
bool valid_utf8(std::string_view sample, bool endsFile) {
    for (std::size_t i = 0; i < sample.size();) {
        const std::size_t length = utf8::char_length(sample, i);
        if (static_cast<unsigned char>(sample[i]) < 0x80 || length > 1) {
            i += length;
            continue;
        }
        const std::string_view tail = sample.substr(i);
        if (endsFile || tail.size() >= 4) return false;
        for (int b = 0x80; b <= 0xBF; ++b) {
            std::string longer(tail);
            longer += static_cast<char>(b);
            longer.resize(4, '\x80');
            if (utf8::char_length(longer, 0) > tail.size()) return true;
        }
        return false;
    }
    return true;
}

// The encoding a file's bytes tell: a byte-order mark, else the
// kEncodingSampleBytes from its first non-ASCII byte on; an ASCII file is
// CP932. A pipe is looked at only as far as kEncodingHoldBytes: when those
// are ASCII and it goes on, nothing is told.
std::optional<Encoding> told_encoding(std::string_view file, bool pipe) {
    if (file.substr(0, 3) == "\xEF\xBB\xBF") return Encoding::Utf8;
    std::size_t first = 0;
    while (first < file.size() && static_cast<unsigned char>(file[first]) < 0x80) ++first;
    if (first == file.size()) return Encoding::Cp932;
    if (pipe && first >= kEncodingHoldBytes) return std::nullopt;
    const std::string_view sample = file.substr(first, kEncodingSampleBytes);
    return valid_utf8(sample, first + sample.size() == file.size()) ? Encoding::Utf8 : Encoding::Cp932;
}

EncodedText encoded(std::string_view file, std::optional<Encoding> given, bool pipe, Encoding otherwise) {
    const std::optional<Encoding> told = told_encoding(file, pipe);
    EncodedText result{given.value_or(told.value_or(otherwise)), false, file};
    if (result.encoding == Encoding::Utf8 && file.substr(0, 3) == "\xEF\xBB\xBF") {
        result.byteOrderMark = true;
        result.text.remove_prefix(3);
    }
    return result;
}

}  // namespace

PlainOutput plain_extraction(const FuzzCase& fuzzCase, std::string_view listBytes) {
    const EncodedText listFile = encoded(listBytes, fuzzCase.encoding, false, Encoding::Cp932);
    // A CSV from a pipe that tells nothing takes the list file's encoding.
    const EncodedText csv =
        encoded(fuzzCase.csv, fuzzCase.encoding, fuzzCase.csvSource == CsvSource::Pipe, listFile.encoding);

    const FindOptions& options = fuzzCase.options;
    auto list = std::make_unique<ConditionList>();
    list->encoding = listFile.encoding;
    list->folding = {.ignoreCase = options.ignoreCase, .ignoreWidth = options.ignoreWidth};
    list->quoted = options.quoted;
    PlainOutput out;
    std::int64_t lineNumber = 0;
    for (std::string_view line : file_lines(listFile.text)) {
        ++lineNumber;
        if (!line.empty() && line.front() == '\'') continue;
        if (!options.noLimits && list->rows.size() == static_cast<std::size_t>(S_Max1)) {
            ++out.rowsNotUsed;
            continue;
        }
        out.conditionsNotUsed += add_row(*list, line, lineNumber, options);
    }
    out.unconverted = convert_conditions(*list, csv.encoding);

    const std::vector<std::string_view> lines = file_lines(csv.text);
    ColumnSelection columns = fuzzCase.columns;
    if (fuzzCase.columnsFromFirstLine) {
        const std::size_t named = lines.empty() ? 0 : reference_column_names(lines.front(), options.quoted).size();
        for (std::size_t c = 0; c < columns.size(); ++c) columns[c] = c < named;
    }

    if (csv.byteOrderMark) out.bytes += kUtf8Bom;
    out.rowLines.assign(list->rows.size(), 0);
    const Projection projection(columns, options.quoted);
    bool first = true;
    for (std::string_view line : lines) {
        const bool header = first && fuzzCase.headerOption;
        first = false;
        if (!header)
            for (std::size_t r = 0; r < list->rows.size(); ++r) out.rowLines[r] += plain_row_holds(*list, list->rows[r], line);
        if (!header && !plain_selects(*list, line)) continue;
        projection.append(line, out.bytes);
        out.bytes += "\r\n";
        if (!header) ++out.count;
    }
    if (options.rowCounts) out.report = row_count_report(*list, out.rowLines, csv.byteOrderMark);
    return out;
}

}  // namespace tovrik::fuzz
