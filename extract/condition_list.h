#pragma once
// The condition list file: every line that does not begin with "'" is a row of
// conditions split at "|"; a CSV line is selected when it holds all the
// conditions of at least one row.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <optional>

#include "extract/limits.h"
#include "extract/text/text_encoding.h"

namespace tovrik {

struct ConditionTable {
    // S_Str[r][k]: condition k of row r, rows 1..S_Cnt, conditions 1..S_Num[r];
    // row 0 and condition 0 are not used.
    std::vector<std::array<std::string, S_Max2 + 1>> S_Str =
        std::vector<std::array<std::string, S_Max2 + 1>>(S_Max1 + 1);
    std::array<int, S_Max1 + 1> S_Num{};
    int S_Cnt = 0;
    // The encoding the conditions are written in; lines are matched in it.
    Encoding encoding = Encoding::Cp932;
    // The conditions were converted from CP932 into UTF-8 (encoding is then
    // UTF-8): a character of two Unicode spellings (cp932_unicode.h) matches
    // either, as the CP932 code it was converted from stands for both.
    bool convertedFromCp932 = false;
    // unmatchable[r]: row r holds a condition that cannot be written in the
    // table's encoding, so it selects nothing.
    std::array<bool, S_Max1 + 1> unmatchable{};
    // What the list file held past the limits, not used but told: rows past
    // the first S_Max1 (comment lines not counted), and conditions of the
    // rows taken past the first S_Max2 of their row (empty ones not counted).
    std::int64_t rowsNotUsed = 0;
    std::int64_t conditionsNotUsed = 0;
};

// Splits one list line at its "|" characters into row r of the table, cut into
// characters in the table's encoding. Returns how many pieces of the line past
// the first S_Max2 were left out, empty ones not counted.
int split_row(std::string_view line, ConditionTable& table, int r);

// Reads a list file into the table, in the encoding its start shows (or the
// one given), a byte-order mark left out; throws FileError when it cannot be
// read, or when it is UTF-16 (it starts with a UTF-16 byte-order mark).
void read_condition_list(const std::string& path, ConditionTable& table,
                         std::optional<Encoding> encoding = std::nullopt);

// Whether the table selects the same lines of a CSV read in either encoding:
// every condition is made of bytes below 0x40, which are never part of a
// character of more than one byte in either, and convert to themselves.
bool reads_alike_in_both(const ConditionTable& table);

// Converts the table's conditions into the given encoding; a row with a
// condition that cannot be written in it becomes unmatchable. Returns how many
// conditions could not be converted. From CP932 into UTF-8 it sets
// convertedFromCp932.
int convert_conditions(ConditionTable& table, Encoding to);

}  // namespace tovrik
