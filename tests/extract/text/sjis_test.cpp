// Characters are cut on the bytes: a lead byte (81-9F, E0-FC) followed by a
// trail byte (40-7E, 80-FC) is one character, every other byte is one.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "extract/condition_list.h"
#include "extract/match/condition_matcher.h"
#include "extract/match/line_selector.h"
#include "extract/match/reference_selection.h"
#include "extract/text/sjis.h"

namespace tovrik::sjis {
namespace {

using namespace std::string_view_literals;

// The value find_char returns when no character equal to the byte is found from the starting
// offset; the cases that expect no match compare against it.
constexpr std::size_t npos = std::string_view::npos;

// One text and every offset at which a correct reading starts a character; each case is checked
// both by asking at every offset and by walking with char_length.
struct BoundaryCase {
    const char* what;
    std::string_view text;
    std::set<std::size_t> boundaries;  // every byte offset where a character starts, and the end
};

// Example, the odd run "\x83\x83\x83\x20": the first 83 takes the second as its trail byte
// (80-FC), so a character starts at 2; the third 83 is followed by 20, which is no trail byte, so
// it stands alone and 20 starts at 3, giving {0, 2, 3, 4}.
const BoundaryCase kBoundaryCases[] = {
    {"plain ASCII", "AB"sv, {0, 1, 2}},
    {"katakana A (83 41)", "\x83\x41"sv, {0, 2}},
    {"po (83 7C), second byte is a bar", "\x83\x7C"sv, {0, 2}},
    {"so (83 5C), second byte is a backslash", "\x83\x5C"sv, {0, 2}},
    {"lowest and highest lead bytes", "\x81\x40\x9F\xFC\xE0\x80\xFC\x7E"sv, {0, 2, 4, 6, 8}},
    {"lead byte followed by a non-trail byte", "\x83\x20\x83\x7F\x81\xFD"sv, {0, 1, 2, 3, 4, 5, 6}},
    {"lead byte as the last byte", "A\x83"sv, {0, 1, 2}},
    {"not lead bytes: 80, A0, half-width kana, FD to FF", "\x80\x41\xA0\x41\xB1\x41\xDF\x41\xFD\x41\xFF\x41"sv,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    {"half-width kana as a trail byte", "\x83\xB1"sv, {0, 2}},
    {"a lead byte pairs with a following lead byte", "\x83\x83\x41"sv, {0, 2, 3}},
    {"three lead bytes then a trail byte", "\x83\x83\x83\x41"sv, {0, 2, 4}},
    {"odd run of lead bytes before a non-trail byte", "\x83\x83\x83\x20"sv, {0, 2, 3, 4}},
    {"trail byte after a single-byte character starts nothing new", "A\x41\x83\x7C\x7C"sv, {0, 1, 2, 4, 5}},
    {"NUL and line-end bytes are characters", "\x00\x0D\x0A"sv, {0, 1, 2, 3}},
    {"empty text", ""sv, {0}},
};

TEST(SjisCharacters, BoundariesFollowLeadAndTrailBytes) {
    for (const BoundaryCase& tc : kBoundaryCases) {
        SCOPED_TRACE(tc.what);
        // The loop runs up to and including the size, because the end of the text counts as a
        // boundary; the empty text has only {0}.
        for (std::size_t i = 0; i <= tc.text.size(); ++i)
            EXPECT_EQ(reference_is_boundary(tc.text, i), tc.boundaries.count(i) == 1) << "at byte " << i;

        // The walk must land exactly on the end: a lone lead byte at the end has to measure 1, or
        // the walk would step past the text and add an offset outside the set.
        std::set<std::size_t> walked{0};
        for (std::size_t i = 0; i < tc.text.size();) {
            i += char_length(tc.text, i);
            walked.insert(i);
        }
        EXPECT_EQ(walked, tc.boundaries) << "walking with char_length";
    }
}

// The finder remembers long runs of lead bytes; it answers as the plain
// reading does, for positions asked in any order.
TEST(SjisCharacters, BoundaryFinderAgreesWithThePlainReading) {
    std::string text;
    // Run lengths lie on both sides of 64 and of twice that, odd and even, since the parity of a
    // run decides whether its last lead byte pairs with the next byte. Only the run of 63 is
    // followed by 41, a trail byte that joins it; the others end in a space.
    for (std::size_t run : {1u, 2u, 63u, 64u, 65u, 130u, 131u}) {
        text.append(run, '\x83');
        text += (run % 3 == 0) ? "\x41" : " ";
    }
    BoundaryFinder finder(text);
    // Asking from the end down to 0, then again after reset in steps of 7, shows that answers do
    // not depend on the order of the questions and that reset reads the text afresh.
    for (std::size_t i = text.size() + 1; i-- > 0;)
        EXPECT_EQ(finder.is_boundary(i), reference_is_boundary(text, i)) << "at byte " << i;
    finder.reset(text);
    for (std::size_t i = 0; i <= text.size(); i += 7)
        EXPECT_EQ(finder.is_boundary(i), reference_is_boundary(text, i)) << "at byte " << i;
}

struct MatchCase {
    const char* what;
    std::string_view line;
    std::string_view condition;
    bool matches;
};

// Example, "\x83\x41\x42\x41\x42" with "AB": the match at offset 1 starts inside katakana A and is
// rejected, and the one at offset 3 starts on a boundary, so the line is selected.
const MatchCase kMatchCases[] = {
    {"plain text", "xxABCyy"sv, "ABC"sv, true},
    {"letter case counts", "ABC"sv, "abc"sv, false},
    {"A is not the second byte of katakana A", "\x83\x41"sv, "A"sv, false},
    {"A after katakana A", "\x83\x41\x41"sv, "A"sv, true},
    {"first byte match inside a character, second one outside", "\x83\x41x\x41"sv, "A"sv, true},
    {"backslash is not the second byte of so", "\x83\x5C"sv, "\\"sv, false},
    {"backslash is not the second byte of hyo (95 5C)", "\x95\x5C"sv, "\\"sv, false},
    {"bar is not the second byte of po", "\x83\x7C"sv, "|"sv, false},
    {"katakana A is not found across two characters", "\x83\x83\x41"sv, "\x83\x41"sv, false},
    {"katakana A after a double-byte character made of two lead bytes", "\x83\x83\x83\x41"sv, "\x83\x41"sv, true},
    {"a condition must end on a boundary", "\x83\x41"sv, "\x83"sv, false},
    {"a lone lead byte at the end is a character", "A\x83"sv, "\x83"sv, true},
    {"two bytes straddling characters", "\x83\x41\x41"sv, "\x41\x41"sv, false},
    {"po found as a whole", "x\x83\x7Cy"sv, "\x83\x7C"sv, true},
    {"the second of two occurrences after a cut first one", "\x83\x41\x42\x41\x42"sv, "\x41\x42"sv, true},
    {"condition longer than the line", "ab"sv, "abc"sv, false},
    {"condition in an empty line", ""sv, "a"sv, false},
    {"empty condition", "abc"sv, ""sv, true},
    {"empty condition in an empty line", ""sv, ""sv, false},
    {"bytes that are not CP932 compare as they are", "a\xFD\xFF"sv, "\xFD\xFF"sv, true},
};

// A condition matches only whole characters: the reference reading and the
// fast selection alike select the line exactly when it holds the condition.
TEST(SjisCharacters, ConditionsMatchOnlyWholeCharacters) {
    for (const MatchCase& tc : kMatchCases) {
        SCOPED_TRACE(tc.what);
        // A list with one row holding one condition, so the line is selected exactly when that
        // condition is found.
        auto table = std::make_unique<ConditionList>();
        table->rows.push_back({.conditions = {{std::string(tc.condition)}}});
        EXPECT_EQ(reference_selects(*table, tc.line), tc.matches);
        const ConditionMatcher matcher(*table);
        std::vector<std::string_view> selected;
        // When it selects, the selector gives back the whole line as one view, which is why the
        // expected value is either the line itself or nothing.
        LineSelector(matcher).select(tc.line, LineEnd::Unknown, selected);
        EXPECT_EQ(selected, tc.matches ? std::vector<std::string_view>{tc.line} : std::vector<std::string_view>{});
    }
}

TEST(SjisCharacters, FindCharSkipsSecondBytes) {
    struct Case {
        const char* what;
        std::string_view text;
        char c;
        std::size_t from;
        std::size_t expected;
    };
    // A lead byte swallows the next byte when that byte is a trail byte: "|" (7C) is one, so
    // "\x83|" holds no bar, while "," (2C) is not, so it stands as its own character at offset 1.
    const Case cases[] = {
        {"bar after po", "\x83\x7C|"sv, '|', 0, 2},
        {"po alone holds no bar", "\x83\x7C"sv, '|', 0, npos},
        {"po twice then bar", "\x83\x7C\x83\x7C|x"sv, '|', 0, 4},
        {"a lead byte and a bar make one character", "\x83|"sv, '|', 0, npos},
        {"comma after a lead byte is its own character", "\x83,"sv, ',', 0, 1},
        {"from skips earlier bars", "a|b|c"sv, '|', 2, 3},
        {"none", "abc"sv, '|', 0, npos},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        // The third argument is the byte offset where the search begins; in "a|b|c" from 2 the
        // first bar is skipped and 3 is returned.
        EXPECT_EQ(find_char(tc.text, tc.c, tc.from), tc.expected);
    }
}

}  // namespace
}  // namespace tovrik::sjis
