#include "extract/line_selector.h"

#include <cassert>

#include "extract/reference_selection.h"
#include "extract/sjis.h"

namespace tovrik {

// The walk through one block, occurrence after occurrence, line after line.
// Occurrences come in rising order of their anchors; one that starts before
// the current line reaches over a line end.
struct LineSelector::BlockScan {
    BlockScan(LineSelector& owner, std::string_view text, LineEnd ends, std::vector<std::string_view>& chosen)
        : self(owner), patterns(owner.matcher_.patterns()), block(text), lineEnd(ends), selected(chosen) {}

    void take(std::uint32_t id, std::size_t begin) {
        const std::size_t finish = begin + patterns[id].size();
        if (!open || begin >= next) {
            finish_line();
            move_to_line_of(begin);
        }
        if (begin < start || finish > end) return;  // across a line end
        if (self.patternSeenOn_[id] == self.lineNumber_) return;
        if (!boundaries.is_boundary(begin - start) || !boundaries.is_boundary(finish - start))
            return;  // inside a double-byte character
        self.patternSeenOn_[id] = self.lineNumber_;
        self.seenInLine_.push_back(id);
    }

    void finish_line() {
        if (open && self.line_holds()) selected.push_back(block.substr(start, end - start));
        self.seenInLine_.clear();
    }

    // Makes the line that holds byte `at` the current one.
    void move_to_line_of(std::size_t at) {
        start = line_start_before(block, open ? next : 0, at, lineEnd);
        LineSpan span = first_line_span(block.substr(start), lineEnd);
        end = start + span.length;
        next = start + span.next;
        boundaries.reset(block.substr(start, end - start));
        open = true;
        ++self.lineNumber_;
    }

    LineSelector& self;
    const std::vector<std::string>& patterns;
    std::string_view block;
    LineEnd lineEnd;
    std::vector<std::string_view>& selected;
    // The current line: [start, end) is its text, next where the line after it begins.
    bool open = false;
    std::size_t start = 0, end = 0, next = 0;
    sjis::BoundaryFinder boundaries;
};

LineSelector::LineSelector(const ConditionMatcher& matcher)
    : matcher_(matcher), patternSeenOn_(matcher.patterns().size(), 0) {}

bool LineSelector::line_holds() const {
    for (std::uint32_t key : seenInLine_) {
        const ConditionMatcher::KeyedRow* rowsEnd = nullptr;
        for (const auto* row = matcher_.rows_keyed_by(key, rowsEnd); row != rowsEnd; ++row) {
            std::uint32_t k = row->begin;
            while (k < row->end && patternSeenOn_[matcher_.other_pattern(k)] == lineNumber_) ++k;
            if (k == row->end) return true;
        }
    }
    return false;
}

void LineSelector::select(std::string_view block, LineEnd lineEnd, std::vector<std::string_view>& selected) {
    [[maybe_unused]] const std::size_t selectedBefore = selected.size();
    switch (matcher_.mode()) {
    case ConditionMatcher::Mode::None:
        break;
    case ConditionMatcher::Mode::EveryNonEmptyLine:
        for_each_line(block, lineEnd, [&](std::string_view line) {
            if (!line.empty()) selected.push_back(line);
        });
        break;
    case ConditionMatcher::Mode::Match:
        select_by_matches(block, lineEnd, selected);
        break;
    }
#ifndef NDEBUG
    // Every decision of the fast path, checked against the reference.
    std::size_t next = selectedBefore;
    for_each_line(block, lineEnd, [&](std::string_view line) {
        const bool fast = next < selected.size() && selected[next].data() == line.data();
        if (fast) ++next;
        assert(fast == reference_selects(matcher_.table(), line));
    });
    assert(next == selected.size());
#endif
}

void LineSelector::select_by_matches(std::string_view block, LineEnd lineEnd,
                                     std::vector<std::string_view>& selected) {
    // Occurrences are taken as the finder reports them, line after line, so a
    // block costs no memory beyond itself however many it holds.
    BlockScan scan(*this, block, lineEnd, selected);
    matcher_.finder().find_all(block, [&](std::uint32_t id, std::size_t begin) { scan.take(id, begin); });
    scan.finish_line();
}

}  // namespace tovrik
