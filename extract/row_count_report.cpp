/*
 * Builds the row-count report as CSV text. It writes a header, then one line per list row with the
 * row's line number, its count and its written form. Fields are quoted by csv_field.
 */
#include "extract/row_count_report.h"

#include "extract/text/text_conversion.h"

namespace tovrik {

std::string row_count_report_path(const std::string& lstPath) {
    // The precondition is a ".lst" ending, whose 4 bytes are dropped: "a.lst" gives "a_件数.csv".
    return lstPath.substr(0, lstPath.size() - 4) + "_件数.csv";
}

std::string csv_field(std::string_view value) {
    if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
    std::string quoted = "\"";
    for (const char c : value) {
        // Each quote is doubled inside the quoted field: a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string row_count_report(const ConditionList& list, const std::vector<std::int64_t>& rowLines, bool byteOrderMark) {
    std::string report = byteOrderMark ? std::string(kUtf8Bom) : std::string();
    const std::string header = "行番号,件数,条件\r\n";
    report += list.encoding == Encoding::Utf8 ? header : convert_text(header, Encoding::Utf8, Encoding::Cp932).value();
    for (std::size_t r = 0; r < list.rows.size(); ++r) {
        const ConditionRow& row = list.rows[r];
        // Rows beyond the end of rowLines are reported with a count of 0.
        report += std::to_string(row.lineNumber) + "," + std::to_string(r < rowLines.size() ? rowLines[r] : 0) + "," +
                  csv_field(row.asWritten) + "\r\n";
    }
    return report;
}

}  // namespace tovrik
