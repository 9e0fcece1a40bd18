#include "extract/line_selector.h"

#include <cassert>
#include <climits>
#include <hs/hs.h>
#include <new>
#include <stdexcept>

#include "extract/reference_selection.h"
#include "extract/sjis.h"

namespace tovrik {

// The walk through one block, match after match, line after line.
struct LineSelector::BlockScan {
    BlockScan(LineSelector& owner, std::string_view text, LineEnd ends, std::vector<std::string_view>& chosen)
        : self(owner), patterns(owner.matcher_.patterns()), block(text), lineEnd(ends), selected(chosen) {}

    static int report(unsigned int id, unsigned long long, unsigned long long to, unsigned int, void* context) {
        return static_cast<BlockScan*>(context)->take(id, static_cast<std::size_t>(to)) ? 0 : 1;
    }

    // Notes one match of a pattern's literal part; false when matches come out of order.
    bool take(std::uint32_t id, std::size_t literalEnd) {
        if (literalEnd < lastEnd) return false;
        lastEnd = literalEnd;
        const ConditionMatcher::Pattern& pattern = patterns[id];
        const std::size_t before = pattern.literalOffset + pattern.literalLength;
        if (literalEnd < before) return true;  // the condition would begin before the block
        const std::size_t begin = literalEnd - before;
        const std::size_t finish = begin + pattern.text.size();
        if (!open || begin >= next) {
            finish_line();
            move_to_line_of(begin);
        }
        if (begin < start || finish > end) return true;  // across a line end
        if (self.patternSeenOn_[id] == self.lineNumber_) return true;
        if (pattern.text.size() != pattern.literalLength && block.compare(begin, pattern.text.size(), pattern.text) != 0)
            return true;  // only part of the condition was looked for
        if (!boundaries.is_boundary(begin - start) || !boundaries.is_boundary(finish - start))
            return true;  // inside a double-byte character
        self.patternSeenOn_[id] = self.lineNumber_;
        self.seenInLine_.push_back(id);
        return true;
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
    const std::vector<ConditionMatcher::Pattern>& patterns;
    std::string_view block;
    LineEnd lineEnd;
    std::vector<std::string_view>& selected;
    std::size_t lastEnd = 0;
    // The current line: [start, end) is its text, next where the line after it begins.
    bool open = false;
    std::size_t start = 0, end = 0, next = 0;
    sjis::BoundaryFinder boundaries;
};

LineSelector::LineSelector(const ConditionMatcher& matcher) : matcher_(matcher) {
    if (matcher.mode() != ConditionMatcher::Mode::Match) return;
    if (hs_alloc_scratch(matcher.database(), &scratch_) != HS_SUCCESS) throw std::bad_alloc();
    patternSeenOn_.assign(matcher.patterns().size(), 0);
}

LineSelector::~LineSelector() { hs_free_scratch(scratch_); }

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
    case ConditionMatcher::Mode::Reference:
        select_by_reference(block, lineEnd, selected);
        break;
    case ConditionMatcher::Mode::Match:
        if (block.size() >= UINT_MAX) select_by_reference(block, lineEnd, selected);  // beyond the matcher's reach
        else select_by_matches(block, lineEnd, selected);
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

void LineSelector::select_by_reference(std::string_view block, LineEnd lineEnd,
                                       std::vector<std::string_view>& selected) {
    for_each_line(block, lineEnd, [&](std::string_view line) {
        if (reference_selects(matcher_.table(), line)) selected.push_back(line);
    });
}

void LineSelector::select_by_matches(std::string_view block, LineEnd lineEnd,
                                     std::vector<std::string_view>& selected) {
    // Matches are taken as the matcher reports them, line after line, so a
    // block costs no memory beyond itself however many matches it holds.
    BlockScan scan(*this, block, lineEnd, selected);
    const std::size_t selectedBefore = selected.size();
    hs_error_t result = hs_scan(matcher_.database(), block.data(), static_cast<unsigned>(block.size()), 0,
                                scratch_, &BlockScan::report, &scan);
    if (result == HS_SCAN_TERMINATED) {
        // Reported out of order (never seen): do the block line by line instead.
        selected.resize(selectedBefore);
        select_by_reference(block, lineEnd, selected);
        return;
    }
    if (result != HS_SUCCESS) throw std::runtime_error("condition matcher: scan failed");
    scan.finish_line();
}

}  // namespace tovrik
