#pragma once
// The reference reading of a condition list: one row and one condition after
// the other, each searched in the line as whole characters, or compared with
// each field of the line for a whole-field condition. Line and conditions are
// compared in one spelling: folded when the list folds (folding.h); else in
// CP932 each character's lowest code (cp932.h: a character with several
// codes matches each of them), and in UTF-8, for conditions converted from
// CP932, Windows' spelling (cp932_unicode.h). It is the measure of the fast
// selection (line_selector.h): tests, the fuzz target and debug builds
// compare the two.

#include <string>
#include <string_view>

#include "extract/condition_list.h"

namespace tovrik {

// Whether the list selects the CSV line: a row holds in it. Time is linear
// in the line's length for a given list.
bool reference_selects(const ConditionList& list, std::string_view line);

// Whether the list's row holds in the CSV line.
bool reference_row_holds(const ConditionList& list, const ConditionRow& row, std::string_view line);

// A text (a line, a field's text or a condition) in the spelling the list's
// lines and conditions are compared in.
std::string compared_spelling(const ConditionList& list, std::string_view text);

}  // namespace tovrik
