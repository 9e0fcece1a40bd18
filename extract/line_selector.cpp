#include "extract/line_selector.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <hs/hs.h>
#include <map>
#include <new>
#include <stdexcept>
#include <string>

#include "extract/sjis.h"

namespace tovrik {

// The matcher takes literals of limited length and none that begins with a NUL
// byte. A condition it cannot take whole is looked for by the part it can
// take, and the whole is compared where that part is found.
constexpr std::size_t kLongestLiteral = 1024;

struct LiteralPart {
    std::size_t offset, length;  // length 0: the matcher cannot look for it
};

LiteralPart literal_part(const std::string& condition) {
    std::size_t offset = condition.find_first_not_of('\0');
    if (offset == std::string::npos) return {0, 0};
    return {offset, std::min(condition.size() - offset, kLongestLiteral)};
}

struct LineSelector::Matcher {
    hs_database_t* database = nullptr;
    hs_scratch_t* scratch = nullptr;

    explicit Matcher(const std::vector<std::string>& patterns) {
        std::vector<const char*> texts;
        std::vector<std::size_t> lengths;
        std::vector<unsigned> flags(patterns.size(), 0), ids;
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            LiteralPart part = literal_part(patterns[i]);
            texts.push_back(patterns[i].data() + part.offset);
            lengths.push_back(part.length);
            ids.push_back(static_cast<unsigned>(i));
        }
        hs_compile_error_t* error = nullptr;
        if (hs_compile_lit_multi(texts.data(), flags.data(), ids.data(), lengths.data(),
                                 static_cast<unsigned>(patterns.size()), HS_MODE_BLOCK, nullptr, &database,
                                 &error) != HS_SUCCESS) {
            std::string message = error && error->message ? error->message : "compile failed";
            hs_free_compile_error(error);
            throw std::runtime_error("condition matcher: " + message);
        }
        if (hs_alloc_scratch(database, &scratch) != HS_SUCCESS) {
            hs_free_database(database);
            throw std::bad_alloc();
        }
    }
    ~Matcher() {
        hs_free_scratch(scratch);
        hs_free_database(database);
    }

    // Reports every match to `report` in the order of their ends; false when
    // `report` stopped the scan.
    bool scan(std::string_view block, match_event_handler report, void* context) {
        hs_error_t result =
            hs_scan(database, block.data(), static_cast<unsigned>(block.size()), 0, scratch, report, context);
        if (result != HS_SUCCESS && result != HS_SCAN_TERMINATED)
            throw std::runtime_error("condition matcher: scan failed");
        return result == HS_SUCCESS;
    }
};

// The walk through one block, match after match.
struct LineSelector::BlockScan {
    BlockScan(LineSelector& owner, std::string_view text, LineEnd ends, std::vector<std::string_view>& chosen)
        : self(owner), block(text), lineEnd(ends), terminator(ends == LineEnd::LF ? '\n' : '\r'), selected(chosen) {}

    static int report(unsigned int id, unsigned long long, unsigned long long to, unsigned int, void* context) {
        return static_cast<BlockScan*>(context)->take(id, to) ? 0 : 1;
    }

    // Notes one match; false when matches come out of order.
    bool take(std::uint32_t pattern, std::size_t literalEnd) {
        if (literalEnd < lastEnd) return false;
        lastEnd = literalEnd;
        const std::size_t before = self.literalOffset_[pattern] + self.literalLength_[pattern];
        if (literalEnd < before) return true;  // the condition would begin before the block
        const std::size_t length = self.patternLength_[pattern];
        const std::size_t begin = literalEnd - before;
        const std::size_t finish = begin + length;
        if (!open || begin >= next) {
            finish_line();
            move_to_line_of(begin);
        }
        if (begin < start || finish > end) return true;  // across a line end
        if (self.patternSeenOn_[pattern] == self.lineNumber_) return true;
        if (length != self.literalLength_[pattern] && block.compare(begin, length, self.patterns_[pattern]) != 0)
            return true;  // only part of the condition was looked for
        if (!boundaries.is_boundary(begin - start) || !boundaries.is_boundary(finish - start))
            return true;  // inside a double-byte character
        self.patternSeenOn_[pattern] = self.lineNumber_;
        self.seenInLine_.push_back(pattern);
        return true;
    }

    void finish_line() {
        if (open && self.line_holds()) selected.push_back(block.substr(start, end - start));
        self.seenInLine_.clear();
    }

    // Makes the line that holds byte `at` the current one, looking from the
    // start of the line after the current one.
    void move_to_line_of(std::size_t at) {
        const std::size_t from = open ? next : 0;
        start = from;
        if (lineEnd != LineEnd::Unknown && at > from) {
            const void* last = memrchr(block.data() + from, terminator, at - from);
            if (last) {
                start = static_cast<std::size_t>(static_cast<const char*>(last) - block.data()) + 1;
                if (lineEnd == LineEnd::CR && start < block.size() && block[start] == '\n') ++start;
            }
        }
        LineSpan span = first_line_span(block.substr(start), lineEnd);
        end = start + span.length;
        next = start + span.next;
        boundaries = sjis::BoundaryFinder(block.substr(start, end - start));
        open = true;
        ++self.lineNumber_;
    }

    LineSelector& self;
    std::string_view block;
    LineEnd lineEnd;
    char terminator;
    std::vector<std::string_view>& selected;
    std::size_t lastEnd = 0;
    // The current line: [start, end) is its text, next where the line after it begins.
    bool open = false;
    std::size_t start = 0, end = 0, next = 0;
    sjis::BoundaryFinder boundaries{{}};
};

LineSelector::LineSelector(const ConditionTable& table) : table_(table) {
    std::map<std::string, std::uint32_t> patternIds;
    std::vector<std::string> patterns;
    for (int r = 1; r <= table.S_Cnt; ++r) {
        std::vector<std::uint32_t> ids;
        for (int k = 1; k <= table.S_Num[r]; ++k) {
            const std::string& condition = table.S_Str[r][k];
            if (condition.empty()) continue;  // holds in every line that is not empty
            auto [it, added] = patternIds.emplace(condition, static_cast<std::uint32_t>(patterns.size()));
            if (added) patterns.push_back(condition);
            if (std::find(ids.begin(), ids.end(), it->second) == ids.end()) ids.push_back(it->second);
        }
        if (ids.empty()) {
            // A row of empty conditions holds for every line that is not empty,
            // and one holding row is enough.
            mode_ = Mode::EveryNonEmptyLine;
            return;
        }
        rows_.push_back(std::move(ids));
    }
    if (patterns.empty()) return;  // no rows: nothing is selected
    mode_ = Mode::Match;
    for (const std::string& p : patterns) {
        LiteralPart part = literal_part(p);
        if (part.length == 0) {
            mode_ = Mode::Plain;  // a condition of NUL bytes only: line by line
            return;
        }
        patternLength_.push_back(p.size());
        literalOffset_.push_back(part.offset);
        literalLength_.push_back(part.length);
    }
    patternSeenOn_.assign(patterns.size(), 0);

    // A row is looked at only when its key, the pattern of the row that the
    // fewest rows share, was found: a condition common to many rows (a state,
    // say) then costs nothing more than being noted.
    std::vector<std::uint32_t> sharedBy(patterns.size(), 0);
    for (const auto& row : rows_)
        for (std::uint32_t id : row) ++sharedBy[id];
    std::vector<std::vector<KeyedRow>> keyed(patterns.size());
    for (const auto& row : rows_) {
        std::uint32_t key = *std::min_element(row.begin(), row.end(), [&](std::uint32_t a, std::uint32_t b) {
            return sharedBy[a] != sharedBy[b] ? sharedBy[a] < sharedBy[b] : patternLength_[a] > patternLength_[b];
        });
        KeyedRow keyedRow{static_cast<std::uint32_t>(otherPatterns_.size()), 0};
        for (std::uint32_t id : row)
            if (id != key) otherPatterns_.push_back(id);
        keyedRow.end = static_cast<std::uint32_t>(otherPatterns_.size());
        keyed[key].push_back(keyedRow);
    }
    // All rows in one array, those of one key side by side.
    for (const auto& rows : keyed) {
        keyedRowsStart_.push_back(static_cast<std::uint32_t>(keyedRows_.size()));
        keyedRows_.insert(keyedRows_.end(), rows.begin(), rows.end());
    }
    keyedRowsStart_.push_back(static_cast<std::uint32_t>(keyedRows_.size()));
    rows_.clear();
    matcher_ = std::make_unique<Matcher>(patterns);
    patterns_ = std::move(patterns);
}

bool LineSelector::line_holds() const {
    for (std::uint32_t key : seenInLine_) {
        for (std::uint32_t i = keyedRowsStart_[key]; i < keyedRowsStart_[key + 1]; ++i) {
            const KeyedRow& row = keyedRows_[i];
            std::uint32_t k = row.begin;
            while (k < row.end && patternSeenOn_[otherPatterns_[k]] == lineNumber_) ++k;
            if (k == row.end) return true;
        }
    }
    return false;
}

LineSelector::~LineSelector() = default;

void LineSelector::select(std::string_view block, LineEnd lineEnd, std::vector<std::string_view>& selected) {
    if (mode_ == Mode::None) return;
    if (mode_ == Mode::EveryNonEmptyLine) {
        for_each_line(block, lineEnd, [&](std::string_view line) {
            if (!line.empty()) selected.push_back(line);
        });
        return;
    }
    if (mode_ == Mode::Plain || block.size() >= UINT_MAX) {  // beyond the matcher's reach: one line at a time
        for_each_line(block, lineEnd, [&](std::string_view line) {
            if (selects(table_, line)) selected.push_back(line);
        });
        return;
    }

    // Matches are taken as the matcher reports them, line after line, so a
    // block costs no memory beyond itself however many matches it holds.
    BlockScan scan(*this, block, lineEnd, selected);
    const std::size_t selectedBefore = selected.size();
    if (!matcher_->scan(block, &BlockScan::report, &scan)) {
        // Reported out of order (never seen): do the block line by line instead.
        selected.resize(selectedBefore);
        for_each_line(block, lineEnd, [&](std::string_view text) {
            if (selects(table_, text)) selected.push_back(text);
        });
        return;
    }
    scan.finish_line();
}

}  // namespace tovrik
