#pragma once
// The reference reading of a condition table: one row and one condition after
// the other, each searched in the line as whole characters; in CP932 a
// character with several codes (cp932.h) matches each of them, in UTF-8 a
// condition converted from CP932 each Unicode spelling of its characters
// (cp932_unicode.h). It is the measure
// of the fast selection (line_selector.h): tests, the fuzz target and debug
// builds compare the two.

#include <string_view>

#include "extract/condition_list.h"

namespace tovrik {

// Whether the table selects the CSV line. Time is linear in the line's length
// for a given table.
bool reference_selects(const ConditionTable& table, std::string_view line);

}  // namespace tovrik
