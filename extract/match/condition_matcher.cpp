#include "extract/match/condition_matcher.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <unordered_map>
#include <utility>

#include "extract/text/cp932.h"
#include "extract/text/cp932_unicode.h"
#include "extract/match/literal_anchoring.h"
#include "extract/match/string_index.h"
#include "extract/text/text_encoding.h"

namespace tovrik {

namespace {

// A row as the compiler gathers it: its patterns (gatheredIds[begin] to
// [end], one array for all rows), its list and its number.
struct GatheredRow {
    std::uint32_t begin, end;
    std::uint32_t list;
    std::uint32_t row;
};

// Keys rows by the pattern of each that the fewest rows share (the longest
// of those): a row is looked at only when its key was found, so a condition
// common to many rows (a state, say) costs nothing more than being noted.
// All rows in one array, those of one key side by side in the order gathered.
void key_rows(const std::vector<GatheredRow>& rows, const std::vector<std::uint32_t>& gatheredIds,
              const std::vector<std::uint32_t>& sharedBy, const std::vector<std::uint32_t>& lengthOf,
              std::vector<std::uint32_t>& otherPatterns, std::vector<ConditionMatcher::KeyedRow>& keyedRows,
              std::vector<std::uint32_t>& start) {
    std::vector<std::uint32_t> keyOf(rows.size());
    start.assign(sharedBy.size() + 1, 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto ids = gatheredIds.begin() + rows[r].begin;
        keyOf[r] = *std::min_element(ids, gatheredIds.begin() + rows[r].end, [&](std::uint32_t a, std::uint32_t b) {
            return sharedBy[a] != sharedBy[b] ? sharedBy[a] < sharedBy[b] : lengthOf[a] > lengthOf[b];
        });
        ++start[keyOf[r] + 1];
    }
    for (std::size_t p = 0; p < sharedBy.size(); ++p) start[p + 1] += start[p];
    std::vector<std::uint32_t> place(start.begin(), start.end() - 1);
    keyedRows.resize(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const GatheredRow& row = rows[r];
        ConditionMatcher::KeyedRow keyedRow{static_cast<std::uint32_t>(otherPatterns.size()), 0, row.list, row.row, 0};
        for (std::uint32_t k = row.begin; k < row.end; ++k) {
            const std::uint32_t id = gatheredIds[k];
            keyedRow.signature |= ConditionMatcher::signature_bit(id);
            if (id != keyOf[r]) otherPatterns.push_back(id);
        }
        keyedRow.end = static_cast<std::uint32_t>(otherPatterns.size());
        keyedRows[place[keyOf[r]]++] = keyedRow;
    }
}

std::atomic<bool> foldingAtAnchors{true};  // allow_folding_at_anchors

// Where each folded literal may start in unfolded text (SpelledAnchors):
// the first two bytes of every spelling of its first character (in UTF-8 the
// second and third of one of three or more), or of its first and the
// second's first byte when the first has one byte. No lists when some
// literal's first or second character has no spelling (bytes that are no
// character).
SpelledAnchors spelled_anchors(const std::vector<std::string>& literals, Encoding encoding, const Folding& folding) {
    SpelledAnchors anchors;
    anchors.listOf.reserve(literals.size());
    // Literals share their starts (codes with one prefix): each start's
    // anchors worked out once, by its first two characters.
    std::unordered_map<std::string, std::uint32_t> byStart;  // the start's list
    for (std::size_t l = 0; l < literals.size(); ++l) {
        const std::string& literal = literals[l];
        const std::size_t firstLength = char_length(encoding, literal, 0);
        const std::size_t secondLength =
            firstLength < literal.size() ? char_length(encoding, literal, firstLength) : 0;
        const std::string start = literal.substr(0, firstLength + secondLength);
        auto known = byStart.find(start);
        if (known == byStart.end()) {
            std::vector<std::uint32_t> made;
            const std::vector<std::string> firsts = spellings_folding_to(start.substr(0, firstLength), encoding, folding);
            std::vector<std::string> seconds;
            if (secondLength > 0) {
                seconds = spellings_folding_to(start.substr(firstLength), encoding, folding);
                if (seconds.empty()) return {};
            }
            if (firsts.empty()) return {};
            for (const std::string& spelling : firsts) {
                const auto b0 = static_cast<unsigned char>(spelling[0]);
                if (spelling.size() >= 3 && encoding == Encoding::Utf8) {
                    // Its last two bytes: the first two of ｃ, Ｃ, ｶ and the rest
                    // of U+FF00 to U+FFEF are those of each other.
                    made.push_back(std::uint32_t{1} << SpelledAnchors::kOffsetShift |
                                   std::uint32_t{static_cast<unsigned char>(spelling[1])} << 8 |
                                   static_cast<unsigned char>(spelling[2]));
                } else if (spelling.size() >= 2) {
                    made.push_back(std::uint32_t{b0} << 8 | static_cast<unsigned char>(spelling[1]));
                } else if (seconds.empty()) {
                    made.push_back(SpelledAnchors::kAnyAfter | b0);
                } else {
                    for (const std::string& next : seconds)
                        made.push_back(std::uint32_t{b0} << 8 | static_cast<unsigned char>(next[0]));
                }
            }
            std::sort(made.begin(), made.end());
            made.erase(std::unique(made.begin(), made.end()), made.end());
            known = byStart.emplace(start, static_cast<std::uint32_t>(anchors.lists.size())).first;
            anchors.lists.push_back(std::move(made));
        }
        anchors.listOf.push_back(known->second);
    }
    return anchors;
}

}  // namespace

void ConditionMatcher::allow_folding_at_anchors(bool allowed) { foldingAtAnchors = allowed; }

ConditionMatcher::ConditionMatcher(const ConditionList& list, std::string_view sample, bool countRows)
    : ConditionMatcher(std::vector<const ConditionList*>{&list}, sample, countRows) {}

std::string ConditionMatcher::key_of(std::string_view text, bool eitherSpelling) const {
    const std::string spelt = eitherSpelling ? cp932::windows_spelling(text) : std::string(text);
    if (folding_.any()) return folded(spelt, encoding_, folding_);
    if (encoding_ == Encoding::Cp932) return cp932::lowest_spelling(spelt);
    return spelt;
}

std::string_view ConditionMatcher::block_copy(std::string_view block, std::string& room,
                                              std::vector<FoldShift>* shifts, bool& byShifts) const {
    byShifts = !(lowestBlocks_ && encoding_ == Encoding::Utf8);
    if (byShifts) return fold_into(block, encoding_, folding_, room, shifts);
    room = cp932::windows_spelling(block);
    if (!folding_.any()) return room;
    const std::string windows = std::move(room);
    room.clear();
    return fold_into(windows, encoding_, folding_, room);
}

std::uint32_t ConditionMatcher::field_pattern(std::string_view fieldText, int spelling, std::string& scratch) const {
    const auto& patterns = fieldPatterns_[spelling];
    // Most fields need no copy: in UTF-8, as written and not folded, the text is its key.
    std::string_view key = fieldText;
    if (spelling == 0 && folding_.any()) {
        key = fold_into(fieldText, encoding_, folding_, scratch);  // the scratch room kept from field to field
    } else if (spelling == 1 || (encoding_ == Encoding::Cp932 && first_non_ascii(fieldText) != std::string_view::npos)) {
        scratch = key_of(fieldText, spelling == 1);
        key = scratch;
    }
    const auto found = patterns.find(key);
    return found == patterns.end() ? kNoPattern : found->second;
}

ConditionMatcher::ConditionMatcher(std::vector<const ConditionList*> lists, std::string_view sample, bool countRows)
    : lists_(std::move(lists)), countRows_(countRows) {
    if (!lists_.empty()) {
        const ConditionList& first = *lists_.front();
        encoding_ = first.encoding;
        folding_ = first.folding;
        quoted_ = first.quoted;
        // How conditions hold is one for all the lists, told by any condition
        // (a list may have none): the first one found.
        auto first_hold = [&]() -> const Condition* {
            for (const ConditionList* list : lists_)
                for (const ConditionRow& row : list->rows)
                    if (!row.conditions.empty()) return &row.conditions.front();
            return nullptr;
        };
        const Condition* any = first_hold();
        wholeFields_ = any && any->hold == Condition::Hold::WholeField;
    }
    // Conditions are told apart by their key: their lowest spelling in CP932
    // (山﨑 as ED95 or as FAB1 is one condition, found as either), their
    // folded one when the lists fold; a condition of several lists is one
    // pattern. In UTF-8 one converted from CP932 with a character of two
    // Unicode spellings (cp932_unicode.h) is found as either, and is another
    // pattern than the same bytes of a UTF-8 list, which match only themselves.
    const bool cp932 = encoding_ == Encoding::Cp932;
    std::size_t allRows = 0;
    for (const ConditionList* list : lists_) allRows += list->rows.size();
    // Each pattern's key, after a byte that tells whether it matches every spelling.
    StringIndex patternKeys(allRows);
    std::vector<const std::string*> conditions;  // of each pattern, as a list writes it first
    std::vector<bool> unicodeSpellings;          // of each pattern: UTF-8, found in either spelling
    std::vector<GatheredRow> rows, countedRows;
    std::vector<std::uint32_t> gatheredIds;      // the patterns of the rows, row after row
    conditions.reserve(allRows);
    rows.reserve(allRows);
    gatheredIds.reserve(allRows);
    // The keys of the conditions, in the order the loop after meets them,
    // numbered all at once (StringIndex::insert_all), after a byte that
    // tells whether the condition matches every spelling.
    std::string keyBytes;
    std::vector<std::size_t> keyStarts{0};
    std::vector<bool> eitherSpellings;  // of each key
    for (const ConditionList* conditionList : lists_) {
        bool everyLine = false;
        for (std::size_t r = 0; r < conditionList->rows.size() && (!everyLine || countRows_); ++r) {
            const ConditionRow& conditionRow = conditionList->rows[r];
            if (conditionRow.unmatchable) continue;
            bool empty = true;
            for (const Condition& condition : conditionRow.conditions) {
                if (condition.text.empty()) continue;
                empty = false;
                const bool eitherSpelling =
                    !cp932 && conditionList->convertedFromCp932 && cp932::has_two_spellings(condition.text);
                keyBytes += cp932 || eitherSpelling ? "1" : "0";
                keyBytes += key_of(condition.text, eitherSpelling);
                keyStarts.push_back(keyBytes.size());
                eitherSpellings.push_back(eitherSpelling);
            }
            everyLine = everyLine || empty;
        }
    }
    const std::vector<std::pair<std::uint32_t, bool>> keyNumbers = patternKeys.insert_all(keyBytes, keyStarts);
    std::string().swap(keyBytes);
    std::vector<std::size_t>().swap(keyStarts);
    std::size_t nextKey = 0;
    rowBase_.push_back(0);
    for (std::uint32_t list = 0; list < lists_.size(); ++list) {
        const ConditionList& conditionList = *lists_[list];
        assert(conditionList.encoding == encoding_ && conditionList.folding == folding_ &&
               conditionList.quoted == quoted_);
        rowBase_.push_back(rowBase_.back() + static_cast<std::uint32_t>(conditionList.rows.size()));
        const std::size_t rowsBefore = rows.size();
        bool everyLine = false;
        for (std::uint32_t r = 0; r < conditionList.rows.size() && (!everyLine || countRows_); ++r) {
            const ConditionRow& conditionRow = conditionList.rows[r];
            if (conditionRow.unmatchable) continue;
            const auto begin = static_cast<std::uint32_t>(gatheredIds.size());
            for (const Condition& condition : conditionRow.conditions) {
                assert((condition.hold == Condition::Hold::WholeField) == wholeFields_);
                if (condition.text.empty()) continue;  // holds in every line that is not empty
                const bool eitherSpelling = eitherSpellings[nextKey];
                const auto [id, added] = keyNumbers[nextKey++];
                if (added) {
                    conditions.push_back(&condition.text);
                    unicodeSpellings.push_back(eitherSpelling);
                }
                if (std::find(gatheredIds.begin() + begin, gatheredIds.end(), id) == gatheredIds.end())
                    gatheredIds.push_back(id);
            }
            const auto end = static_cast<std::uint32_t>(gatheredIds.size());
            const std::uint32_t number = rowBase_[list] + r;
            // A row of empty conditions holds for every line that is not
            // empty, and one holding row is enough: the list's other rows
            // change nothing, but for their counts.
            if (begin == end) {
                everyLine = true;
                if (countRows_) everyLineRows_.push_back(number);
                continue;
            }
            rows.push_back({begin, end, list, number});
        }
        if (everyLine) {
            countedRows.insert(countedRows.end(), rows.begin() + static_cast<std::ptrdiff_t>(rowsBefore), rows.end());
            rows.resize(rowsBefore);
            everyLineLists_.push_back(list);
        } else if (rows.size() > rowsBefore) {
            if (foundListCount_++ == 0) foundListsFirst_ = list;
        }
    }
    assert(nextKey == keyNumbers.size());
    patternCount_ = conditions.size();
    if (patternCount_ == 0) return;  // no rows for the finder

    std::vector<std::uint32_t> lengthOf(patternCount_, 0);
    if (wholeFields_) {
        // Looked up field by field, in the key of each spelling they match.
        for (std::uint32_t p = 0; p < patternCount_; ++p) {
            const std::string_view key = patternKeys[p];
            fieldPatterns_[unicodeSpellings[p] ? 1 : 0].emplace(key.substr(1), p);
            lengthOf[p] = static_cast<std::uint32_t>(key.size() - 1);
        }
    }
    // Whole fields read plainly are found first as anywhere in the line: a
    // field's text is a run of the line's characters (of its folded copy's,
    // too), so only the lines where a condition occurs are looked at field by
    // field. Read quoted, a field's text may be no such run ("a""b", "a"b),
    // but in a block without a double quote it is.
    {
        // The finder's literals: each pattern's spellings, folded when the
        // lists fold. Past kMostLiterals, the lowest spellings alone, found
        // in each block's lowest spelling instead.
        std::size_t extraBytes = 0, extraLiterals = 0;
        literals_.reserve(patternCount_);
        literalPattern_.reserve(patternCount_);
        for (std::uint32_t p = 0; p < patternCount_ && !lowestBlocks_; ++p) {
            const std::string& condition = *conditions[p];
            // A condition of one spelling always has room: only the other
            // spellings count toward the bound, so a list of 100,000 plain
            // codes is found as it is written.
            const std::size_t most = 1 + kMostLiterals - std::min(kMostLiterals, extraLiterals);
            const std::size_t mostExtraBytes = kMostExtraLiteralBytes - extraBytes;
            std::vector<std::string> spellings;
            if (unicodeSpellings[p]) {
                spellings = cp932::unicode_spellings(condition, most, mostExtraBytes);
            } else if (cp932 && !folding_.any()) {
                spellings = cp932::spellings(condition, most, mostExtraBytes);
            } else {
                spellings = {condition};  // folding writes every character one way
            }
            lowestBlocks_ = spellings.empty();
            if (!spellings.empty()) {
                extraBytes += (spellings.size() - 1) * spellings.front().size();
                extraLiterals += spellings.size() - 1;
            }
            if (folding_.any()) {
                for (std::string& spelling : spellings) spelling = folded(spelling, encoding_, folding_);
                std::sort(spellings.begin(), spellings.end());
                spellings.erase(std::unique(spellings.begin(), spellings.end()), spellings.end());
            }
            for (std::string& spelling : spellings) {
                literals_.push_back(std::move(spelling));
                literalPattern_.push_back(p);
            }
        }
        if (lowestBlocks_) {
            literals_.assign(patternCount_, std::string());
            literalPattern_.resize(patternCount_);
            for (std::uint32_t p = 0; p < patternCount_; ++p) {
                literals_[p] = cp932 ? key_of(*conditions[p], false) : key_of(*conditions[p], true);
                literalPattern_[p] = p;
            }
            // In UTF-8 the block's Windows spelling holds a condition to be
            // matched as written wherever the line holds either spelling: the
            // lines of a list with such a condition are checked with the reference.
            if (!cp932) listsCheckedByReference_.assign(lists_.size(), false);
            for (const GatheredRow& row : rows)
                for (std::uint32_t k = row.begin; k < row.end; ++k)
                    if (const std::uint32_t id = gatheredIds[k]; !cp932 && !unicodeSpellings[id] && cp932::has_two_spellings(*conditions[id]))
                        listsCheckedByReference_[row.list] = true;
        }
        for (std::size_t l = 0; l < literals_.size(); ++l)
            lengthOf[literalPattern_[l]] = static_cast<std::uint32_t>(literals_[l].size());
        foldsBlocks_ = folding_.any() && !std::all_of(literals_.begin(), literals_.end(), [&](const std::string& literal) {
            return only_spelt_as_itself(literal, encoding_, folding_);
        });
    }
    patternKeys = StringIndex();

    std::vector<std::uint32_t> sharedBy(patternCount_, 0);
    for (const GatheredRow& row : rows)
        for (std::uint32_t k = row.begin; k < row.end; ++k) ++sharedBy[gatheredIds[k]];
    key_rows(rows, gatheredIds, sharedBy, lengthOf, otherPatterns_, keyedRows_, keyedRowsStart_);
    key_rows(countedRows, gatheredIds, sharedBy, lengthOf, otherPatterns_, countedRows_, countedRowsStart_);
    // What gathered the rows goes before the finder is built: with 100,000
    // rows it is as large as the finder.
    std::vector<GatheredRow>().swap(rows);
    std::vector<GatheredRow>().swap(countedRows);
    std::vector<std::uint32_t>().swap(gatheredIds);
    // Characters are cut alike in the pattern and in a line from the pattern's
    // start on, all but the last one: a lone last byte that could begin a
    // character may join the byte after it in the line.
    literalFacts_.reserve(literals_.size());
    for (std::size_t l = 0; l < literals_.size(); ++l) {
        const std::string& pattern = literals_[l];
        std::size_t last = 0, length = 0;
        for (std::size_t i = 0; i < pattern.size(); i += length) {
            last = i;
            length = char_length(encoding_, pattern, i);
        }
        const auto lastByte = static_cast<unsigned char>(pattern[last]);
        const bool whole = length > 1 || (encoding_ == Encoding::Utf8 ? lastByte < 0x80 : !sjis::is_lead(lastByte));
        literalFacts_.push_back({literalPattern_[l], static_cast<std::uint32_t>(pattern.size()),
                                 static_cast<std::uint8_t>((whole ? 1 : 0) + (pattern.find(',') != std::string::npos ? 2 : 0)),
                                 decides_alone(literalPattern_[l])});
    }
    std::vector<std::uint32_t>().swap(literalPattern_);
    // Folded conditions found where the block may hold them, when each ends
    // in a whole character (so that where it ends in the block is where a
    // character of the block does).
    if (foldsBlocks_ && !wholeFields_ && !lowestBlocks_ && foldingAtAnchors &&
        std::all_of(literalFacts_.begin(), literalFacts_.end(), [](const LiteralFacts& f) { return (f.endsWhole & 1) != 0; })) {
        SpelledAnchors anchors = spelled_anchors(literals_, encoding_, folding_);
        if (!anchors.lists.empty()) finder_ = build_spelled_finder(literals_, std::move(anchors), sample);
        if (finder_) {
            foldsBlocks_ = false;
            return;
        }
    }
    // The sample as the finder will read the data.
    std::string sampleRoom;
    bool byShifts = false;
    const std::string_view sampleCopy = reads_block_copy() ? block_copy(sample, sampleRoom, nullptr, byShifts) : sample;
    finder_ = build_literal_finder(literals_, sampleCopy);
}

bool ConditionMatcher::decides_alone(std::uint32_t p) const {
    // With one list the finder decides and no rows counted, a row of p
    // alone holds wherever p is found; the rows keyed by p are all that list's.
    if (foundListCount_ != 1 || countRows_) return false;
    const KeyedRow* end = nullptr;
    for (const KeyedRow* row = rows_keyed_by(p, end); row != end; ++row)
        if (row->begin == row->end) return true;
    return false;
}

ConditionMatcher::~ConditionMatcher() = default;

}  // namespace tovrik
