#include "extract/match/reference_selection.h"

#include <vector>

#include "extract/csv_fields.h"
#include "extract/text/cp932.h"
#include "extract/text/cp932_unicode.h"
#include "extract/text/text_encoding.h"

namespace tovrik {

namespace {

// boundary[i]: a character starts at byte i (i == size counts), found by
// walking the line from its start one character at a time.
void mark_boundaries(Encoding encoding, std::string_view line, std::vector<bool>& boundary) {
    boundary.assign(line.size() + 1, false);
    for (std::size_t i = 0; i < line.size(); i += char_length(encoding, line, i)) boundary[i] = true;
    boundary[line.size()] = true;
}

bool occurs(std::string_view line, std::string_view condition, const std::vector<bool>& boundary) {
    if (condition.empty()) return true;  // the line is not empty
    for (std::size_t at = line.find(condition); at != std::string_view::npos; at = line.find(condition, at + 1))
        if (boundary[at] && boundary[at + condition.size()]) return true;
    return false;
}

// Whether a list's texts are compared as written (no copy needed).
bool compared_as_written(const ConditionList& list) {
    return !list.folding.any() && list.encoding == Encoding::Utf8 && !list.convertedFromCp932;
}

// The line as the list's rows are tried on it: its compared spelling cut
// into characters, and, when a condition is to be a whole field, its
// fields' texts in that spelling. Nothing is copied that need not be: a
// line may be hundreds of MB long.
struct ComparedLine {
    ComparedLine(const ConditionList& list, std::string_view line) {
        if (compared_as_written(list)) {
            text = line;
        } else {
            copy = compared_spelling(list, line);
            text = copy;
        }
        mark_boundaries(list.encoding, text, boundary);
        bool wholeFields = false;
        for (const ConditionRow& row : list.rows)
            for (const Condition& condition : row.conditions)
                wholeFields = wholeFields || condition.hold == Condition::Hold::WholeField;
        if (!wholeFields) return;
        for_each_field(line, list.quoted, [&](std::string_view field) {
            std::string fieldText;
            append_field_text(field, list.quoted, fieldText);
            fields.push_back(compared_spelling(list, fieldText));
            return true;
        });
    }
    std::string copy;
    std::string_view text;
    std::vector<bool> boundary;
    std::vector<std::string> fields;
};

bool row_holds(const ConditionList& list, const ConditionRow& row, const ComparedLine& line) {
    if (row.unmatchable) return false;
    for (const Condition& condition : row.conditions) {
        if (condition.text.empty()) continue;  // the line is not empty
        const std::string wanted = compared_spelling(list, condition.text);
        bool found = false;
        if (condition.hold == Condition::Hold::Anywhere) {
            found = occurs(line.text, wanted, line.boundary);
        } else {
            for (const std::string& field : line.fields) found = found || field == wanted;
        }
        if (!found) return false;
    }
    return true;
}

}  // namespace

std::string compared_spelling(const ConditionList& list, std::string_view text) {
    // One copy of the text at most besides the result: the line may be long.
    std::string windows;
    if (list.encoding == Encoding::Utf8 && list.convertedFromCp932) {
        windows = cp932::windows_spelling(text);
        text = windows;
    }
    if (list.folding.any()) return folded(text, list.encoding, list.folding);
    if (list.encoding == Encoding::Cp932) return cp932::lowest_spelling(text);
    return windows.empty() ? std::string(text) : windows;
}

bool reference_row_holds(const ConditionList& list, const ConditionRow& row, std::string_view line) {
    if (line.empty()) return false;  // no condition occurs in an empty line, an empty one included
    return row_holds(list, row, ComparedLine(list, line));
}

bool reference_selects(const ConditionList& list, std::string_view line) {
    if (line.empty()) return false;
    const ComparedLine compared(list, line);
    for (const ConditionRow& row : list.rows)
        if (row_holds(list, row, compared)) return true;
    return false;
}

}  // namespace tovrik
