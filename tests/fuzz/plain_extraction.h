#pragma once
// What a run must write for one list file, worked out the plain way and
// apart from the reading and pipeline code of the run: the files are cut into
// lines here, each CSV line is tested with plain_selects (plain_conditions.h)
// and cut down with projection().

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_case.h"

namespace tovrik::fuzz {

// The lines of a whole file. A file whose first line-end byte is an LF ends
// its lines at LF and drops a CR just before one, or at the file's end;
// otherwise lines end at CR or CR LF. A line end at the end of the file
// starts no further line.
std::vector<std::string_view> file_lines(std::string_view text);

struct PlainOutput {
    std::string bytes;    // the output file
    std::int64_t count = 0;  // selected lines, the header not counted
    int unconverted = 0;  // conditions the CSV's encoding cannot write
    std::int64_t rowsNotUsed = 0;        // rows past the first 300
    std::int64_t conditionsNotUsed = 0;  // non-empty pieces of a row past its first 10
    std::vector<std::int64_t> rowLines;  // for each row used, the lines it holds in
    std::string report;                  // the row-count report, when the case asks for one
};

// Each file is read in the case's encoding, or the one its bytes show: a
// UTF-8 byte-order mark (no part of its first line; a CSV's starts the
// output), else the kEncodingSampleBytes from its first non-ASCII byte on (a
// CSV from a pipe that is ASCII for kEncodingHoldBytes and goes on takes the
// list file's); the conditions are matched in the CSV's encoding. With
// columnsFromFirstLine, columns 0 to n - 1 are written, where the CSV's first
// line names n columns (none without a line). A run of several lists must
// give each of them what this gives for it alone.
PlainOutput plain_extraction(const FuzzCase& fuzzCase, std::string_view listBytes);

}  // namespace tovrik::fuzz
