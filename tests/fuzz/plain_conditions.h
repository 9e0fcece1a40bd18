#pragma once
// Whether a condition list selects a line, read the plain way and apart from
// the core's own matching: line and conditions are cut into characters and
// each character is compared by what it stands for (its Unicode character
// from the CP932 table, text_conversion.h), so that the codes of a character
// with several (﨑 as ED95 or FAB1) are one; in UTF-8, for conditions
// converted from CP932, the two Unicode spellings of a code (〜 and ～ for
// 8160) are one. A byte that stands for no character is compared as itself.
// A list that folds compares each character folded (fold_character), a
// half-width kana and the mark after it as the one katakana they make; a
// whole-field condition is compared with each field's characters, the line
// split into fields here, quoted or not.

#include <string_view>

#include "extract/condition_list.h"

namespace tovrik::fuzz {

bool plain_selects(const ConditionList& list, std::string_view line);
bool plain_row_holds(const ConditionList& list, const ConditionRow& row, std::string_view line);

}  // namespace tovrik::fuzz
