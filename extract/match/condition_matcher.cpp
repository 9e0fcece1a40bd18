#include "extract/match/condition_matcher.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <utility>

#include "extract/text/cp932.h"
#include "extract/text/cp932_unicode.h"
#include "extract/match/literal_anchoring.h"
#include "extract/text/text_encoding.h"

namespace tovrik {

ConditionMatcher::ConditionMatcher(const ConditionTable& table, std::string_view sample)
    : ConditionMatcher(std::vector<const ConditionTable*>{&table}, sample) {}

ConditionMatcher::ConditionMatcher(std::vector<const ConditionTable*> tables, std::string_view sample)
    : tables_(std::move(tables)) {
    if (!tables_.empty()) encoding_ = tables_.front()->encoding;
    // Conditions are told apart by their lowest spelling: 山﨑 as ED95 or as
    // FAB1 is one condition, found as either; a condition of several lists is
    // one pattern. In UTF-8 one converted from CP932 with a character of two
    // Unicode spellings (cp932_unicode.h) is found as either, and is another
    // pattern than the same bytes of a UTF-8 list, which match only themselves.
    const bool cp932 = encoding_ == Encoding::Cp932;
    std::map<std::pair<bool, std::string>, std::uint32_t> patternIds;  // (every spelling, spelling) of each
    std::vector<const std::string*> conditions;  // of each pattern, as a list writes it first
    std::vector<bool> unicodeSpellings;          // of each pattern: UTF-8, found in either spelling
    struct Row {
        std::vector<std::uint32_t> ids;
        std::uint32_t list;
    };
    std::vector<Row> rows;
    for (std::uint32_t list = 0; list < tables_.size(); ++list) {
        const ConditionTable& table = *tables_[list];
        assert(table.encoding == encoding_);
        const std::size_t rowsBefore = rows.size();
        bool everyLine = false;
        for (int r = 1; r <= table.S_Cnt && !everyLine; ++r) {
            if (table.unmatchable[r]) continue;
            std::vector<std::uint32_t> ids;
            for (int k = 1; k <= table.S_Num[r]; ++k) {
                const std::string& condition = table.S_Str[r][k];
                if (condition.empty()) continue;  // holds in every line that is not empty
                const bool eitherSpelling =
                    !cp932 && table.convertedFromCp932 && cp932::has_two_spellings(condition);
                auto [it, added] = patternIds.emplace(
                    std::pair{cp932 || eitherSpelling,
                              cp932 ? cp932::lowest_spelling(condition)
                                    : eitherSpelling ? cp932::windows_spelling(condition) : condition},
                    static_cast<std::uint32_t>(conditions.size()));
                if (added) {
                    conditions.push_back(&condition);
                    unicodeSpellings.push_back(eitherSpelling);
                }
                if (std::find(ids.begin(), ids.end(), it->second) == ids.end()) ids.push_back(it->second);
            }
            // A row of empty conditions holds for every line that is not
            // empty, and one holding row is enough: the list's other rows
            // change nothing.
            everyLine = ids.empty();
            if (!everyLine) rows.push_back({std::move(ids), list});
        }
        if (everyLine) {
            rows.resize(rowsBefore);
            everyLineLists_.push_back(list);
        } else if (rows.size() > rowsBefore) {
            if (foundListCount_++ == 0) foundListsFirst_ = list;
        }
    }
    patternCount_ = conditions.size();
    if (patternCount_ == 0) return;  // no rows for the finder

    // The finder's literals: each pattern's spellings. Past kMostLiterals, the
    // lowest spellings alone, found in each block's lowest spelling instead.
    std::size_t extraBytes = 0;
    for (std::uint32_t p = 0; p < patternCount_ && !lowestBlocks_; ++p) {
        const std::string& condition = *conditions[p];
        const std::size_t most = kMostLiterals - literals_.size(), mostExtraBytes = kMostExtraLiteralBytes - extraBytes;
        std::vector<std::string> spellings = cp932                ? cp932::spellings(condition, most, mostExtraBytes)
                                             : unicodeSpellings[p] ? cp932::unicode_spellings(condition, most, mostExtraBytes)
                                                                   : std::vector<std::string>{condition};
        lowestBlocks_ = spellings.empty();
        if (!spellings.empty()) extraBytes += (spellings.size() - 1) * spellings.front().size();
        for (std::string& spelling : spellings) {
            literals_.push_back(std::move(spelling));
            literalPattern_.push_back(p);
        }
    }
    if (lowestBlocks_) {
        literals_.assign(patternCount_, std::string());
        literalPattern_.resize(patternCount_);
        for (std::uint32_t p = 0; p < patternCount_; ++p) {
            literals_[p] = cp932 ? cp932::lowest_spelling(*conditions[p]) : cp932::windows_spelling(*conditions[p]);
            literalPattern_[p] = p;
        }
        // In UTF-8 the block's Windows spelling holds a condition to be
        // matched as written wherever the line holds either spelling: the
        // lines of a list with such a condition are checked with the reference.
        if (!cp932) listsCheckedByReference_.assign(tables_.size(), false);
        for (const Row& row : rows)
            for (std::uint32_t id : row.ids)
                if (!cp932 && !unicodeSpellings[id] && cp932::has_two_spellings(*conditions[id]))
                    listsCheckedByReference_[row.list] = true;
    }
    patternIds.clear();

    // A row is looked at only when its key, the pattern of the row that the
    // fewest rows share, was found: a condition common to many rows (a state,
    // say) then costs nothing more than being noted.
    std::vector<std::uint32_t> sharedBy(patternCount_, 0), lengthOf(patternCount_, 0);
    for (std::size_t l = 0; l < literals_.size(); ++l)
        lengthOf[literalPattern_[l]] = static_cast<std::uint32_t>(literals_[l].size());
    for (const Row& row : rows)
        for (std::uint32_t id : row.ids) ++sharedBy[id];
    std::vector<std::vector<KeyedRow>> keyed(patternCount_);
    for (const Row& row : rows) {
        std::uint32_t key = *std::min_element(row.ids.begin(), row.ids.end(), [&](std::uint32_t a, std::uint32_t b) {
            return sharedBy[a] != sharedBy[b] ? sharedBy[a] < sharedBy[b] : lengthOf[a] > lengthOf[b];
        });
        KeyedRow keyedRow{static_cast<std::uint32_t>(otherPatterns_.size()), 0, row.list, 0};
        for (std::uint32_t id : row.ids) {
            keyedRow.signature |= signature_bit(id);
            if (id != key) otherPatterns_.push_back(id);
        }
        keyedRow.end = static_cast<std::uint32_t>(otherPatterns_.size());
        keyed[key].push_back(keyedRow);
    }
    // All rows in one array, those of one key side by side.
    for (const auto& keyRows : keyed) {
        keyedRowsStart_.push_back(static_cast<std::uint32_t>(keyedRows_.size()));
        keyedRows_.insert(keyedRows_.end(), keyRows.begin(), keyRows.end());
    }
    keyedRowsStart_.push_back(static_cast<std::uint32_t>(keyedRows_.size()));
    // Characters are cut alike in the pattern and in a line from the pattern's
    // start on, all but the last one: a lone last byte that could begin a
    // character may join the byte after it in the line.
    for (const std::string& pattern : literals_) {
        std::size_t last = 0, length = 0;
        for (std::size_t i = 0; i < pattern.size(); i += length) {
            last = i;
            length = char_length(encoding_, pattern, i);
        }
        const auto lastByte = static_cast<unsigned char>(pattern[last]);
        const bool whole = length > 1 || (encoding_ == Encoding::Utf8 ? lastByte < 0x80 : !sjis::is_lead(lastByte));
        endsWhole_.push_back(whole ? 1 : 0);
        lengths_.push_back(static_cast<std::uint32_t>(pattern.size()));
    }
    finder_ = build_literal_finder(literals_, sample);
}

ConditionMatcher::~ConditionMatcher() = default;

}  // namespace tovrik
