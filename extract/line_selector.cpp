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

namespace {

struct Match {
    std::uint64_t end;  // offset just past the match in the block
    std::uint32_t pattern;
};

int collect_match(unsigned int id, unsigned long long, unsigned long long to, unsigned int, void* context) {
    static_cast<std::vector<Match>*>(context)->push_back(Match{to, id});
    return 0;
}

}  // namespace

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
    std::vector<Match> matches;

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

    void scan(std::string_view block) {
        matches.clear();
        if (hs_scan(database, block.data(), static_cast<unsigned>(block.size()), 0, scratch, collect_match,
                    &matches) != HS_SUCCESS)
            throw std::runtime_error("condition matcher: scan failed");
        // Matches come in order of their ends; make sure of it, since lines are walked once.
        if (!std::is_sorted(matches.begin(), matches.end(),
                            [](const Match& a, const Match& b) { return a.end < b.end; }))
            std::stable_sort(matches.begin(), matches.end(),
                             [](const Match& a, const Match& b) { return a.end < b.end; });
    }
};

// One line of the block: [start, end) is its text, next where the line after it begins.
struct LineSelector::Line {
    std::size_t start = 0, end = 0, next = 0;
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

    matcher_->scan(block);
    const char* data = block.data();
    const std::size_t size = block.size();
    const char terminator = lineEnd == LineEnd::LF ? '\n' : '\r';

    Line line;  // the line being looked at; none before the first match
    sjis::BoundaryFinder boundaries({});
    bool open = false;
    auto finish_line = [&] {
        if (open && line_holds()) selected.push_back(block.substr(line.start, line.end - line.start));
        seenInLine_.clear();
    };
    auto move_to_line_of = [&](std::size_t at) {
        // The line that holds byte `at`, found from the start of the line after the current one.
        std::size_t from = open ? line.next : 0;
        std::size_t start = from;
        if (lineEnd != LineEnd::Unknown && at > from) {
            const void* last = memrchr(data + from, terminator, at - from);
            if (last) {
                start = static_cast<std::size_t>(static_cast<const char*>(last) - data) + 1;
                if (lineEnd == LineEnd::CR && start < size && data[start] == '\n') ++start;
            }
        }
        LineSpan span = first_line_span(block.substr(start), lineEnd);
        line = Line{start, start + span.length, start + span.next};
        boundaries = sjis::BoundaryFinder(block.substr(line.start, line.end - line.start));
        open = true;
        ++lineNumber_;
    };

    for (const Match& m : matcher_->matches) {
        const std::size_t before = literalOffset_[m.pattern] + literalLength_[m.pattern];
        if (m.end < before) continue;  // the condition would begin before the block
        const std::size_t length = patternLength_[m.pattern];
        const std::size_t begin = m.end - before;
        const std::size_t end = begin + length;
        if (!open || begin >= line.next) {
            finish_line();
            move_to_line_of(begin);
        }
        if (begin < line.start || end > line.end) continue;  // across a line end
        if (patternSeenOn_[m.pattern] == lineNumber_) continue;
        if (length != literalLength_[m.pattern] && block.compare(begin, length, patterns_[m.pattern]) != 0)
            continue;  // only part of the condition was looked for
        if (!boundaries.is_boundary(begin - line.start) || !boundaries.is_boundary(end - line.start))
            continue;  // inside a double-byte character
        patternSeenOn_[m.pattern] = lineNumber_;
        seenInLine_.push_back(m.pattern);
    }
    finish_line();
}

}  // namespace tovrik
