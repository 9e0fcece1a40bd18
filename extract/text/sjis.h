#pragma once
// Shift JIS (CP932) characters on the bytes: a lead byte followed by a trail
// byte is one character, every other byte is one. Nothing is decoded, so bytes
// that are not valid CP932 pass through untouched.

#include <cstddef>
#include <map>
#include <string_view>

namespace tovrik::sjis {

inline constexpr bool is_lead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

inline constexpr bool is_trail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Length in bytes (1 or 2) of the character that starts at text[i].
inline std::size_t char_length(std::string_view text, std::size_t i) {
    if (i + 1 < text.size() && is_lead(static_cast<unsigned char>(text[i])) &&
        is_trail(static_cast<unsigned char>(text[i + 1])))
        return 2;
    return 1;
}

// Whether a character starts at byte i of text (i == text.size() counts).
// Every lead byte is also a trail byte, so only the run of lead bytes right
// before i matters: the byte before that run ends a character, and from there
// the run pairs off two by two. The plain reading, in time of the run's
// length: kept for the tests to check BoundaryFinder against.
inline bool reference_is_boundary(std::string_view text, std::size_t i) {
    std::size_t run = 0;
    while (run < i && is_lead(static_cast<unsigned char>(text[i - run - 1]))) ++run;
    if (run % 2 == 0) return true;
    // An odd run: its last lead byte pairs with text[i] only if that is a trail byte.
    return i >= text.size() || !is_trail(static_cast<unsigned char>(text[i]));
}

// reference_is_boundary for many positions of one text, in time linear in the text's
// length however the positions fall: a short run of lead bytes before a
// position is counted there, a long one is measured once and remembered.
class BoundaryFinder {
public:
    explicit BoundaryFinder(std::string_view text = {}) : text_(text) {}

    void reset(std::string_view text) {
        text_ = text;
        if (!longRuns_.empty()) longRuns_.clear();
    }

    bool is_boundary(std::size_t i) {
        if (i == 0 || !lead(i - 1)) return true;
        if ((i - run_start(i)) % 2 == 0) return true;
        // An odd run: its last lead byte pairs with text[i] only if that is a trail byte.
        return i >= text_.size() || !is_trail(static_cast<unsigned char>(text_[i]));
    }

private:
    static constexpr std::size_t kShortRun = 64;

    bool lead(std::size_t at) const { return is_lead(static_cast<unsigned char>(text_[at])); }

    // Start of the run of lead bytes that holds byte i - 1.
    std::size_t run_start(std::size_t i) {
        const std::size_t limit = i > kShortRun ? i - kShortRun : 0;
        std::size_t start = i - 1;
        while (start > limit && lead(start - 1)) --start;
        if (start == 0 || !lead(start - 1)) return start;
        auto known = longRuns_.lower_bound(i);  // the one run that can hold byte i - 1
        if (known != longRuns_.end() && known->second < i) return known->second;
        while (start > 0 && lead(start - 1)) --start;
        std::size_t end = i;
        while (end < text_.size() && lead(end)) ++end;
        longRuns_.emplace(end, start);
        return start;
    }

    std::string_view text_;
    std::map<std::size_t, std::size_t> longRuns_;  // end -> start of each long run of lead bytes measured
};

// Byte offset of the first character c (a single-byte character such as ","
// or "|") at or after byte `from`, which must be a boundary; npos if none.
inline std::size_t find_char(std::string_view text, char c, std::size_t from = 0) {
    std::size_t i = from;
    while (i < text.size()) {
        if (text[i] == c) return i;
        i += char_length(text, i);
    }
    return std::string_view::npos;
}

}  // namespace tovrik::sjis
