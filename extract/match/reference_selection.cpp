#include "extract/match/reference_selection.h"

#include <string>
#include <vector>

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

}  // namespace

bool reference_selects(const ConditionTable& table, std::string_view line) {
    if (line.empty()) return false;  // no condition occurs in an empty line, an empty one included
    // In UTF-8, for conditions converted from CP932, a character of two
    // Unicode spellings matches either: line and conditions are compared in
    // their Windows spellings, the line cut into characters as spelt so.
    const bool windowsSpelling = table.encoding == Encoding::Utf8 && table.convertedFromCp932;
    const std::string windowsLine = windowsSpelling ? cp932::windows_spelling(line) : std::string();
    if (windowsSpelling) line = windowsLine;
    std::vector<bool> boundary;
    mark_boundaries(table.encoding, line, boundary);
    // In CP932 a character with several codes matches each: line and
    // conditions are compared in their lowest spellings, whose characters
    // are cut at the same bytes.
    const bool cp932 = table.encoding == Encoding::Cp932;
    const std::string lowestLine = cp932 ? cp932::lowest_spelling(line) : std::string();
    if (cp932) line = lowestLine;
    for (int r = 1; r <= table.S_Cnt; ++r) {
        if (table.unmatchable[r]) continue;
        bool holds = true;
        for (int k = 1; k <= table.S_Num[r] && holds; ++k) {
            const std::string& condition = table.S_Str[r][k];
            holds = cp932             ? occurs(line, cp932::lowest_spelling(condition), boundary)
                    : windowsSpelling ? occurs(line, cp932::windows_spelling(condition), boundary)
                                      : occurs(line, condition, boundary);
        }
        if (holds) return true;
    }
    return false;
}

}  // namespace tovrik
