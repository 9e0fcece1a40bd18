#pragma once
// What a run must write, worked out the plain way and apart from the reading
// and pipeline code of the run: the files are cut into lines here, each CSV
// line is tested with reference_selects and cut down with projection().

#include <string>
#include <string_view>
#include <vector>

#include "extract/csv_columns.h"

namespace tovrik::fuzz {

// The lines of a whole file. A file whose first line-end byte is an LF ends
// its lines at LF and drops a CR just before one; otherwise lines end at CR or
// CR LF. A line end at the end of the file starts no further line.
std::vector<std::string_view> file_lines(std::string_view text);

struct PlainOutput {
    std::string bytes;  // the output file
    long count = 0;     // selected lines, the header not counted
};

// columnsFromFirstLine: write columns 0 to n - 1, where n is the number of
// column names in the CSV's first line (none without a line), not `columns`.
PlainOutput plain_extraction(std::string_view list, std::string_view csv, bool headerOption,
                             bool columnsFromFirstLine, ColumnSelection columns);

}  // namespace tovrik::fuzz
