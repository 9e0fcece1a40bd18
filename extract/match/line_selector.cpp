#include "extract/match/line_selector.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "extract/csv_fields.h"
#include "extract/text/cp932.h"
#include "extract/text/cp932_unicode.h"
#include "extract/match/reference_selection.h"
#include "extract/text/text_encoding.h"

namespace tovrik {

// The walk through one block, occurrence after occurrence, line after line.
// Occurrences come in rising order of their anchors; one that starts before
// the current line reaches over a line end.
struct LineSelector::BlockScan {
    static constexpr std::size_t kDecideEarlyFrom = 4096;  // bytes of a line
    static constexpr std::size_t kDecideEarlyUpTo = 32;    // conditions found in it

    BlockScan(LineSelector& owner, std::string_view text, LineEnd ends, BlockSelection& chosen)
        : self(owner), block(text), lineEnd(ends), selection(chosen), boundaries(owner.matcher_.encoding()) {}

    // Returns where the finder goes on: past the current line once the line
    // is known to be selected for every list the finder decides, since
    // nothing more in it can change that.
    // [begin, finish): where the literal was found (its fold, when the finder folds at anchors).
    std::size_t take(std::uint32_t literal, std::size_t begin, std::size_t finish) {
        if (!open || begin >= next) {
            finish_line();
            move_to_line_of(begin);
        }
        if (begin < start || finish > end) return 0;  // across a line end
        const bool takesTheLine = !collectSeen && self.matcher_.takes_the_line(literal);
        const std::uint32_t id = self.matcher_.pattern_of(literal);
        if (!takesTheLine && self.patternSeenOn_[id] == self.lineNumber_) return 0;
        if (!boundaries.is_boundary(begin - start) ||
            (!self.matcher_.ends_whole(literal) && !boundaries.is_boundary(finish - start)))
            return 0;  // inside a character of more than one byte
        if (foldsAtAnchors && begin > start && kana_joins_at(begin)) return 0;  // no character of the folded line starts there
        if (fieldBounds && (!self.matcher_.can_be_field(literal) || (begin > start && block[begin - 1] != ',') ||
                            (finish < end && block[finish] != ',')))
            return 0;  // no whole field
        if (takesTheLine) {
            // A row of this condition alone: the line is the one list's, and
            // nothing more in it can change that.
            selection.lists.push_back(self.matcher_.found_lists_first());
            self.listsInLine_ = 1;
            allListsTaken = true;
            return next;
        }
        self.note_pattern(id);
        // Asking costs a look at the rows of every condition found so far: only
        // a long line, where the rest of it may hold many more occurrences, is
        // asked before its end, and only while it holds few conditions. Rows
        // that are counted are all looked at, at the line's end.
        if (!countRows && !collectSeen && end - start >= kDecideEarlyFrom && self.seenInLine_.size() <= kDecideEarlyUpTo &&
            self.take_holding_lists(selection.lists)) {
            allListsTaken = true;
            return next;
        }
        return 0;
    }

    // Out of line: the finder's loop, into which take() is inlined, stays as small as it can.
    [[gnu::noinline]] void finish_line() {
        if (collectSeen) {
            // Only which lines may hold a row, the conditions found anywhere in
            // them: they are looked at again, field by field.
            if (open && !self.seenInLine_.empty() && self.row_may_hold())
                selection.lines.push_back({block.substr(start, end - start), static_cast<std::uint32_t>(selection.lists.size())});
            self.seenInLine_.clear();
            self.lineSignature_ = 0;
            return;
        }
        if (open && !allListsTaken) {
            // With one list, straight to its question: this runs for every line.
            if (oneList) {
                self.take_the_one_list(selection.lists);
            } else {
                self.take_holding_lists(selection.lists);
            }
        }
        if (open && countRows) self.count_holding_rows();
        if (self.listsInLine_ > 0)
            selection.lines.push_back({block.substr(start, end - start), static_cast<std::uint32_t>(selection.lists.size())});
        allListsTaken = false;
        self.seenInLine_.clear();
        self.lineSignature_ = 0;
        self.listsInLine_ = 0;
    }

    // Whether the line's fold joins a mark at `at`, which starts a character,
    // to the half-width kana before it (ｶﾞ to ガ).
    bool kana_joins_at(std::size_t at) {
        const auto b = static_cast<unsigned char>(block[at]);
        if (b != 0xDE && b != 0xDF && b != 0xEF) return false;  // the mark's first byte in CP932 or UTF-8
        std::size_t before = at - 1;
        if (boundaries.encoding() == Encoding::Utf8) {
            while (before > start && (static_cast<unsigned char>(block[before]) & 0xC0) == 0x80) --before;
        } else if (!boundaries.is_boundary(before - start)) {
            --before;
        }
        return joins_the_kana_before(block.substr(start, end - start), before - start, at - start, self.matcher_.encoding(),
                                     self.matcher_.folding());
    }

    // Makes the line that holds byte `at` the current one.
    void move_to_line_of(std::size_t at) {
        start = line_start_before(block, open ? next : 0, at, lineEnd);
        // No line end lies between start and at: the search goes on from the
        // byte before at, which is enough to see a CR before an LF.
        const std::size_t from = at > start ? at - 1 : start;
        LineSpan span = first_line_span(block.substr(from), lineEnd);
        end = from + span.length;
        next = from + span.next;
        boundaries.reset(block.substr(start, end - start));
        open = true;
        ++self.lineNumber_;
    }

    LineSelector& self;
    std::string_view block;
    LineEnd lineEnd;
    BlockSelection& selection;
    const bool oneList = self.matcher_.found_list_count() == 1;
    const bool collectSeen = self.matcher_.finds_fields_first();
    const bool fieldBounds = self.matcher_.checks_field_bounds();
    const bool countRows = self.matcher_.counts_rows() && !collectSeen;
    const bool foldsAtAnchors = self.matcher_.folds_at_anchors();
    // The current line: [start, end) is its text, next where the line after it begins.
    bool open = false;
    bool allListsTaken = false;  // the current line is known to be selected for every list
    std::size_t start = 0, end = 0, next = 0;
    CharBoundaries boundaries;
};

LineSelector::LineSelector(const ConditionMatcher& matcher)
    : matcher_(matcher), patternSeenOn_(matcher.pattern_count(), 0), listTakenOn_(matcher.list_count(), 0) {
    if (matcher.counts_rows()) rowHits_.assign(matcher.row_count(), 0);
    if (matcher.folds_at_anchors()) prefix_.emplace(matcher.encoding(), matcher.folding());
}

inline bool LineSelector::note_pattern(std::uint32_t id) {
    if (patternSeenOn_[id] == lineNumber_) return false;
    patternSeenOn_[id] = lineNumber_;
    seenInLine_.push_back(id);
    lineSignature_ |= ConditionMatcher::signature_bit(id);
    return true;
}

void LineSelector::count_holding_rows() {
    // Each row is keyed by one pattern, so a row that holds is met once.
    for (std::uint32_t key : seenInLine_) {
        const ConditionMatcher::KeyedRow* rowsEnd = nullptr;
        for (const auto* row = matcher_.rows_keyed_by(key, rowsEnd); row != rowsEnd; ++row)
            if ((row->signature & ~lineSignature_) == 0 && others_in_line(*row)) ++rowHits_[row->row];
        for (const auto* row = matcher_.counted_rows_keyed_by(key, rowsEnd); row != rowsEnd; ++row)
            if ((row->signature & ~lineSignature_) == 0 && others_in_line(*row)) ++rowHits_[row->row];
    }
}

void LineSelector::decide_line(std::string_view line, bool listsTaken, BlockSelection& selection) {
    if (!listsTaken) {
        if (matcher_.found_list_count() == 1) take_the_one_list(selection.lists);
        else take_holding_lists(selection.lists);
    }
    if (matcher_.counts_rows()) count_holding_rows();
    if (listsInLine_ > 0) selection.lines.push_back({line, static_cast<std::uint32_t>(selection.lists.size())});
    seenInLine_.clear();
    lineSignature_ = 0;
    listsInLine_ = 0;
}

// Inlined into both loops below, which look at a row's signature first.
inline bool LineSelector::others_in_line(const ConditionMatcher::KeyedRow& row) const {
    std::uint32_t k = row.begin;
    while (k < row.end && patternSeenOn_[matcher_.other_pattern(k)] == lineNumber_) ++k;
    return k == row.end;
}

template <class RowsKeyedBy>
inline bool LineSelector::a_row_holds(RowsKeyedBy rows_keyed_by) const {
    for (std::uint32_t key : seenInLine_) {
        const ConditionMatcher::KeyedRow* rowsEnd = nullptr;
        for (const auto* row = rows_keyed_by(key, rowsEnd); row != rowsEnd; ++row) {
            if ((row->signature & ~lineSignature_) == 0 && others_in_line(*row)) return true;
        }
    }
    return false;
}

bool LineSelector::line_holds() const {
    return a_row_holds([this](std::uint32_t key, const ConditionMatcher::KeyedRow*& end) {
        return matcher_.rows_keyed_by(key, end);
    });
}

bool LineSelector::row_may_hold() const {
    return line_holds() || a_row_holds([this](std::uint32_t key, const ConditionMatcher::KeyedRow*& end) {
               return matcher_.counted_rows_keyed_by(key, end);
           });
}

inline bool LineSelector::take_the_one_list(std::vector<std::uint32_t>& lists) {
    // The first row that holds decides, as it does for one list file alone.
    if (!line_holds()) return false;
    lists.push_back(matcher_.found_lists_first());
    listsInLine_ = 1;
    return true;
}

bool LineSelector::take_holding_lists(std::vector<std::uint32_t>& lists) {
    const std::uint32_t wanted = matcher_.found_list_count();
    if (wanted == 1) return take_the_one_list(lists);
    for (std::uint32_t key : seenInLine_) {
        const ConditionMatcher::KeyedRow* rowsEnd = nullptr;
        for (const auto* row = matcher_.rows_keyed_by(key, rowsEnd); row != rowsEnd; ++row) {
            if ((row->signature & ~lineSignature_) != 0) continue;  // a pattern of the row is missing
            if (listTakenOn_[row->list] == lineNumber_) continue;   // its list has the line already
            if (!others_in_line(*row)) continue;
            listTakenOn_[row->list] = lineNumber_;
            lists.push_back(row->list);
            if (++listsInLine_ == wanted) return true;
        }
    }
    return false;
}

void LineSelector::select(std::string_view block, LineEnd lineEnd, BlockSelection& selection) {
    selection.clear();
    if (matcher_.found_list_count() > 0 || (matcher_.counts_rows() && matcher_.pattern_count() > 0)) {
        // Read quoted, a block with a double quote is read field by field.
        const bool quotesToRead = matcher_.quoted() && std::memchr(block.data(), '"', block.size()) != nullptr;
        if (matcher_.whole_fields() && quotesToRead) {
            select_by_fields(block, lineEnd, selection);
        } else if (matcher_.finds_fields_first()) {
            // The lines where a condition occurs, then each of them field by field.
            BlockSelection& candidates = candidates_;
            candidates.clear();
            if (matcher_.reads_block_copy()) select_in_block_copy(block, lineEnd, candidates);
            else select_by_matches(block, lineEnd, candidates);
            selection.clear();
            for (const BlockSelection::Line& line : candidates.lines) decide_by_fields(line.text, selection);
        } else if (matcher_.reads_block_copy()) {
            select_in_block_copy(block, lineEnd, selection);
        } else if (!matcher_.reads_lowest_spelling()) {
            select_by_matches(block, lineEnd, selection);
        } else {
            // The lines are cut alike in both spellings: each selected line of
            // the lowest spelling stands for the line at the same bytes.
            lowestBlock_ = cp932::lowest_spelling(block);
            select_by_matches(lowestBlock_, lineEnd, selection);
            for (BlockSelection::Line& line : selection.lines) {
                const auto at = static_cast<std::size_t>(line.text.data() - lowestBlock_.data());
                line.text = block.substr(at, line.text.size());
            }
        }
    }
    if (!matcher_.every_line_rows().empty()) {
        std::int64_t lines = 0;
        for_each_line(block, lineEnd, [&](std::string_view line) { lines += line.empty() ? 0 : 1; });
        for (std::uint32_t row : matcher_.every_line_rows()) rowHits_[row] += lines;
    }
    if (!matcher_.every_line_lists().empty()) add_every_line_lists(block, lineEnd, selection);
#ifndef NDEBUG
    // Every decision of the fast path, checked against the reference, list by list.
    std::size_t next = 0;
    for_each_line(block, lineEnd, [&](std::string_view line) {
        const bool fast = next < selection.lines.size() && selection.lines[next].text.data() == line.data();
        const std::uint32_t* begin = selection.lists.data() + (fast ? selection.lists_begin(next) : 0);
        const std::uint32_t* end = fast ? selection.lists.data() + selection.lines[next].listsEnd : begin;
        assert(!fast || begin != end);
        for (std::uint32_t list = 0; list < matcher_.list_count(); ++list)
            assert((std::count(begin, end, list) == 1) == reference_selects(matcher_.list(list), line));
        if (fast) ++next;
    });
    assert(next == selection.lines.size());
#endif
    assert(check_invariants());
}

void LineSelector::select(std::string_view block, LineEnd lineEnd, std::vector<std::string_view>& selected) {
    select(block, lineEnd, forFirstList_);
    for (std::size_t i = 0; i < forFirstList_.lines.size(); ++i) {
        const auto* lists = forFirstList_.lists.data();
        if (std::find(lists + forFirstList_.lists_begin(i), lists + forFirstList_.lines[i].listsEnd, 0u) !=
            lists + forFirstList_.lines[i].listsEnd)
            selected.push_back(forFirstList_.lines[i].text);
    }
}

void LineSelector::select_in_block_copy(std::string_view block, LineEnd lineEnd, BlockSelection& selection) {
    // The copy keeps the block's lines, not their lengths (¢ has two bytes,
    // ￠ three; Ａ two, a one): each selected line stands for the line of its number.
    shifts_.clear();
    bool byShifts = false;
    const std::string_view copy = matcher_.block_copy(block, lowestBlock_, &shifts_, byShifts);
    select_by_matches(copy, lineEnd, selection);
    if (byShifts) {
        // Where the copy's line starts in the block, and the block's line from there.
        for (BlockSelection::Line& line : selection.lines) {
            const std::size_t at = original_offset(shifts_, static_cast<std::size_t>(line.text.data() - copy.data()));
            line.text = block.substr(at, first_line_span(block.substr(at), lineEnd).length);
        }
    } else {
        blockLines_.clear();
        for_each_line(block, lineEnd, [&](std::string_view line) { blockLines_.push_back(line); });
        std::size_t number = 0, next = 0;
        for_each_line(copy, lineEnd, [&](std::string_view line) {
            if (next < selection.lines.size() && selection.lines[next].text.data() == line.data())
                selection.lines[next++].text = blockLines_[number];
            ++number;
        });
        assert(next == selection.lines.size() && number == blockLines_.size());
    }
    // (Lines found for whole fields are looked at field by field instead.)
    if (!matcher_.checks_by_reference() || matcher_.finds_fields_first()) return;

    // A list whose lines are only those that may hold its rows keeps those that do.
    BlockSelection& confirmed = confirmed_;
    confirmed.clear();
    for (std::size_t i = 0; i < selection.lines.size(); ++i) {
        const std::string_view line = selection.lines[i].text;
        for (std::uint32_t k = selection.lists_begin(i); k < selection.lines[i].listsEnd; ++k) {
            const std::uint32_t list = selection.lists[k];
            if (!matcher_.checked_by_reference(list) || reference_selects(matcher_.list(list), line))
                confirmed.lists.push_back(list);
        }
        if (confirmed.lists.size() > confirmed.lists_begin(confirmed.lines.size()))
            confirmed.lines.push_back({line, static_cast<std::uint32_t>(confirmed.lists.size())});
    }
    std::swap(selection, confirmed);
}

void LineSelector::select_by_fields(std::string_view block, LineEnd lineEnd, BlockSelection& selection) {
    for_each_line(block, lineEnd, [&](std::string_view line) { decide_by_fields(line, selection); });
}

void LineSelector::decide_by_fields(std::string_view line, BlockSelection& selection) {
    if (line.empty()) return;  // no condition holds in an empty line
    const bool quoted = matcher_.quoted();
    const bool windowsSpelling = matcher_.windows_field_patterns();
    ++lineNumber_;
    for_each_field(line, quoted, [&](std::string_view field) {
        std::string_view text = field;
        if (quoted && !field.empty() && field.front() == '"') {
            fieldText_.clear();
            append_field_text(field, true, fieldText_);
            text = fieldText_;
        }
        const std::uint32_t id = matcher_.field_pattern(text, 0, fieldKey_);
        if (id != ConditionMatcher::kNoPattern) note_pattern(id);
        if (windowsSpelling) {
            const std::uint32_t other = matcher_.field_pattern(text, 1, fieldKey_);
            if (other != ConditionMatcher::kNoPattern) note_pattern(other);
        }
        return true;
    });
    if (!seenInLine_.empty()) decide_line(line, false, selection);
}

void LineSelector::add_every_line_lists(std::string_view block, LineEnd lineEnd, BlockSelection& selection) {
    // Every line that is not empty, with those lists first and the found ones after.
    const std::vector<std::uint32_t>& every = matcher_.every_line_lists();
    BlockSelection& all = withEveryLine_;
    all.clear();
    std::size_t next = 0;
    for_each_line(block, lineEnd, [&](std::string_view line) {
        if (line.empty()) return;
        all.lists.insert(all.lists.end(), every.begin(), every.end());
        if (next < selection.lines.size() && selection.lines[next].text.data() == line.data()) {
            all.lists.insert(all.lists.end(), selection.lists.begin() + selection.lists_begin(next),
                             selection.lists.begin() + selection.lines[next].listsEnd);
            ++next;
        }
        all.lines.push_back({line, static_cast<std::uint32_t>(all.lists.size())});
    });
    assert(next == selection.lines.size());
    std::swap(selection, all);
}

#ifndef NDEBUG
bool LineSelector::check_invariants() const {
    assert(patternSeenOn_.size() == matcher_.pattern_count());
    assert(listTakenOn_.size() == matcher_.list_count());
    assert(seenInLine_.empty() && lineSignature_ == 0 && listsInLine_ == 0);
    for (std::uint64_t line : patternSeenOn_) assert(line <= lineNumber_);
    for (std::uint64_t line : listTakenOn_) assert(line <= lineNumber_);
    return true;
}
#endif

void LineSelector::select_by_matches(std::string_view block, LineEnd lineEnd, BlockSelection& selection) {
    // Occurrences are taken as the finder reports them, line after line, so a
    // block costs no memory beyond itself however many it holds.
    BlockScan scan(*this, block, lineEnd, selection);
    if (prefix_) {
        matcher_.finder().find_all_folded(block, *prefix_, [&](std::uint32_t literal, std::size_t begin, std::size_t end) {
            return scan.take(literal, begin, end);
        });
    } else {
        matcher_.finder().find_all(block, [&](std::uint32_t literal, std::size_t begin) {
            return scan.take(literal, begin, begin + matcher_.literal_length(literal));
        });
    }
    scan.finish_line();
}

}  // namespace tovrik
