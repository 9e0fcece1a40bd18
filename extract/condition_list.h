#pragma once
// The condition list file: every line that does not begin with "'" is a row of
// conditions split at "|"; a CSV line is selected when it holds all the
// conditions of at least one row.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "extract/limits.h"

namespace tovrik {

struct ConditionTable {
    // S_Str[r][k]: condition k of row r, rows 1..S_Cnt, conditions 1..S_Num[r];
    // row 0 and condition 0 are not used.
    std::vector<std::array<std::string, S_Max2 + 1>> S_Str =
        std::vector<std::array<std::string, S_Max2 + 1>>(S_Max1 + 1);
    std::array<int, S_Max1 + 1> S_Num{};
    int S_Cnt = 0;
};

// Splits one list line at its "|" characters into row r of the table.
void split_row(std::string_view line, ConditionTable& table, int r);

// Reads a list file into the table; throws FileError when it cannot be read.
void read_condition_list(const std::string& path, ConditionTable& table);

}  // namespace tovrik
