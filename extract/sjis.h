#pragma once
// Shift JIS (CP932) characters on the bytes: a lead byte followed by a trail
// byte is one character, every other byte is one. Nothing is decoded, so bytes
// that are not valid CP932 pass through untouched.

#include <cstddef>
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
// the run pairs off two by two.
inline bool is_boundary(std::string_view text, std::size_t i) {
    std::size_t run = 0;
    while (run < i && is_lead(static_cast<unsigned char>(text[i - run - 1]))) ++run;
    if (run % 2 == 0) return true;
    // An odd run: its last lead byte pairs with text[i] only if that is a trail byte.
    return i >= text.size() || !is_trail(static_cast<unsigned char>(text[i]));
}

// is_boundary for many positions of one text, in roughly rising order: the
// run of lead bytes last looked at is remembered, so a text made of a long run
// of them (a binary file, say) costs one pass instead of one pass a position.
class BoundaryFinder {
public:
    explicit BoundaryFinder(std::string_view text) : text_(text) {}

    bool is_boundary(std::size_t i) {
        auto lead = [&](std::size_t at) { return is_lead(static_cast<unsigned char>(text_[at])); };
        if (i == 0 || !lead(i - 1)) return true;
        if (!(runStart_ < i && i <= runEnd_)) {
            if (runStart_ < runEnd_ && runEnd_ < i && i - runEnd_ < 64) {
                // Try to grow the remembered run up to i.
                std::size_t at = runEnd_;
                while (at < i && lead(at)) ++at;
                if (at == i) runEnd_ = i;
            }
            if (!(runStart_ < i && i <= runEnd_)) {
                std::size_t start = i - 1;
                while (start > 0 && lead(start - 1)) --start;
                runStart_ = start;
                runEnd_ = i;
            }
        }
        if ((i - runStart_) % 2 == 0) return true;
        return i >= text_.size() || !is_trail(static_cast<unsigned char>(text_[i]));
    }

private:
    std::string_view text_;
    // text_[runStart_, runEnd_) are lead bytes and runStart_ starts a character.
    std::size_t runStart_ = 0, runEnd_ = 0;
};

// Byte offset of the first occurrence of needle in text that starts at or after
// byte `from` and covers whole characters, or npos. `from` must be a boundary.
// An empty needle is found at `from` in a text that is not empty.
inline std::size_t find_chars(std::string_view text, std::string_view needle, std::size_t from = 0) {
    if (text.empty()) return std::string_view::npos;
    if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
    for (std::size_t at = text.find(needle, from); at != std::string_view::npos;
         at = text.find(needle, at + 1)) {
        if (is_boundary(text, at) && is_boundary(text, at + needle.size())) return at;
    }
    return std::string_view::npos;
}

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
