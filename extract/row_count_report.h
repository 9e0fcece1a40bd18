#pragma once
// The report of how many lines each row of a list file holds in: a CSV
// beside the output, "NAME_件数.csv" for NAME.lst, with a header line and one
// line per row in list order: the row's line number in the list file, its
// count (each row counted on its own, so a line counts for every row that
// holds in it) and the row as written. It is in the CSV's encoding, with a
// byte-order mark when the CSV has one, each value quoted where a
// spreadsheet needs it, so that it opens as it is.

#include <cstdint>
#include <string>
#include <vector>

#include "extract/condition_list.h"

namespace tovrik {

// The report's path for a list file's path (which ends in ".lst").
std::string row_count_report_path(const std::string& lstPath);

// The report's bytes; rowLines has one count per row of the list.
std::string row_count_report(const ConditionList& list, const std::vector<std::int64_t>& rowLines, bool byteOrderMark);

// A value as a CSV field: in double quotes, its quotes doubled, when it holds
// a comma, a quote or a line end; as it is otherwise.
std::string csv_field(std::string_view value);

}  // namespace tovrik
