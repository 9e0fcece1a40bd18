#pragma once
// The condition list file: every line that does not begin with "'" is a row of
// conditions split at "|"; a CSV line is selected when it holds all the
// conditions of at least one row.
//
// A list is read once into a ConditionList, the one value that the matcher's
// compiler, the reference reading and the fuzz target's plain reading all
// take: its rows, each with its line number in the file, and their
// conditions, each with how it must hold.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extract/find_options.h"
#include "extract/limits.h"
#include "extract/text/folding.h"
#include "extract/text/text_encoding.h"

namespace tovrik {

struct Condition {
    enum class Hold : std::uint8_t {
        Anywhere,    // anywhere in the line, across fields too
        WholeField,  // as the whole text of a field of the line
    };
    std::string text;  // in the list's encoding; empty holds for every line that is not empty
    Hold hold = Hold::Anywhere;
    bool operator==(const Condition&) const = default;
};

struct ConditionRow {
    std::int64_t lineNumber = 0;  // in the list file, from 1, comment lines counted
    std::vector<Condition> conditions;  // one at least
    // With row counts, the row's line as the file holds it (in the list's
    // encoding until the conditions are converted, then in theirs where it
    // can be written so); empty otherwise.
    std::string asWritten;
    // A condition cannot be written in the list's encoding: the row selects nothing.
    bool unmatchable = false;
};

struct ConditionList {
    std::vector<ConditionRow> rows;
    // The encoding the conditions are written in; lines are matched in it.
    Encoding encoding = Encoding::Cp932;
    // The conditions were converted from CP932 into UTF-8 (encoding is then
    // UTF-8): a character of two Unicode spellings (cp932_unicode.h) matches
    // either, as the CP932 code it was converted from stands for both.
    bool convertedFromCp932 = false;
    // Lines and conditions are compared folded (case, width: folding.h).
    Folding folding;
    // Whole fields are read quoted (csv_fields.h).
    bool quoted = false;
    // What the list file held past the limits, not used but told: rows past
    // the first S_Max1 (comment lines not counted), and conditions of the
    // rows taken past the first S_Max2 of their row (empty ones not counted).
    // Both 0 without limits.
    std::int64_t rowsNotUsed = 0;
    std::int64_t conditionsNotUsed = 0;
};

// How a list file is read: the encoding given, or each file's own; the find
// options that tell how its conditions hold and whether the limits apply.
struct ListReading {
    std::optional<Encoding> encoding;
    FindOptions options;
};

// Splits one list line at its "|" characters into a new last row of the list,
// cut into characters in the list's encoding, each condition to hold as
// `options` says. Returns how many pieces of the line past the first S_Max2
// were left out (none with noLimits), empty ones not counted.
int add_row(ConditionList& list, std::string_view line, std::int64_t lineNumber = 0, const FindOptions& options = {});

// Reads a list file, in the encoding its start shows (or the one given), a
// byte-order mark left out; throws FileError when it cannot be read, or when
// it is UTF-16 (it starts with a UTF-16 byte-order mark).
void read_condition_list(const std::string& path, ConditionList& list, const ListReading& reading = {});

// Whether the list selects the same lines of a CSV read in either encoding:
// every condition is made of bytes below 0x40, which are never part of a
// character of more than one byte in either, and convert to themselves.
bool reads_alike_in_both(const ConditionList& list);

// Converts the list's conditions into the given encoding; a row with a
// condition that cannot be written in it becomes unmatchable. Returns how many
// conditions could not be converted. From CP932 into UTF-8 it sets
// convertedFromCp932.
int convert_conditions(ConditionList& list, Encoding to);


}  // namespace tovrik
