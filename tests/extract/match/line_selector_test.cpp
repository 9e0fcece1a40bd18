// The fast selector must pick exactly the lines that the plain reading of the
// condition table picks: one row after the other, one condition after the other.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "extract/condition_list.h"
#include "extract/match/reference_selection.h"
#include "extract/line_reader.h"
#include "extract/match/line_selector.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

// Bytes that make trouble: lead bytes, trail bytes equal to "|", ",", "\" and
// "A", line-end bytes, and plain text.
const std::string kAlphabet = std::string("\x83\x81\xE0\xFC\x7C\x2C\x5C\x41\x40\x42\x9F\x0A\x0D", 13);

// Up to maxLength bytes of the alphabet.
std::string random_text_up_to(std::mt19937& rng, std::size_t maxLength, const std::string& alphabet) {
    return test::random_text(rng, std::uniform_int_distribution<std::size_t>(0, maxLength)(rng), alphabet);
}

std::string without(std::string text, char c) {
    std::erase(text, c);
    return text;
}

struct Block {
    std::string text;
    LineEnd lineEnd;
};

Block random_block(std::mt19937& rng, int lines, LineEnd lineEnd, const std::string& bytes = kAlphabet) {
    // A line cannot hold its own terminator; in CR files a CR always ends a line.
    std::string alphabet = without(bytes, lineEnd == LineEnd::CR ? '\r' : '\n');
    if (lineEnd == LineEnd::CR) alphabet = without(alphabet, '\r');
    Block block{"", lineEnd};
    for (int i = 0; i < lines; ++i) {
        std::string line = random_text_up_to(rng, 12, alphabet);
        if (lineEnd == LineEnd::LF && !line.empty() && line.back() == '\r') line.pop_back();
        block.text += line;
        if (lineEnd == LineEnd::LF) block.text += std::uniform_int_distribution<int>(0, 1)(rng) ? "\r\n" : "\n";
        else block.text += std::uniform_int_distribution<int>(0, 1)(rng) ? "\r\n" : "\r";
    }
    return block;
}

std::vector<std::string_view> reference_selection(const ConditionList& table, const Block& block) {
    std::vector<std::string_view> chosen;
    for_each_line(block.text, block.lineEnd, [&](std::string_view line) {
        if (reference_selects(table, line)) chosen.push_back(line);
    });
    return chosen;
}

std::vector<std::string_view> fast_selection(const ConditionList& table, const Block& block) {
    std::vector<std::string_view> chosen;
    const ConditionMatcher matcher(table);
    LineSelector selector(matcher);
    selector.select(block.text, block.lineEnd, chosen);
    return chosen;
}

void fill_table(ConditionList& table, std::mt19937& rng, int rows, std::size_t maxRowLength) {
    // Conditions may hold a CR or an LF: a list file keeps the one its own lines do not end with.
    std::string alphabet = kAlphabet + "|||";
    for (int r = 1; r <= rows; ++r) add_row(table, random_text_up_to(rng, maxRowLength, alphabet));
}

struct RandomCase {
    const char* name;
    int rows;
    std::size_t maxRowLength;  // of the list line the row is split from
    int lines;
};

TEST(LineSelector, PicksWhatThePlainReadingPicks) {
    const RandomCase cases[] = {
        {"one short condition", 1, 2, 400},
        {"a few rows", 5, 6, 400},
        {"rows of up to ten conditions and more", 20, 40, 400},
        {"full table", S_Max1, 8, 2000},
    };
    std::mt19937 rng(20261212);
    for (const RandomCase& c : cases) {
        for (int round = 0; round < 60; ++round) {
            auto table = std::make_unique<ConditionList>();
            fill_table(*table, rng, c.rows, c.maxRowLength);
            for (LineEnd lineEnd : {LineEnd::CR, LineEnd::LF}) {
                Block block = random_block(rng, c.lines, lineEnd);
                SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round) +
                             (lineEnd == LineEnd::CR ? ", CR" : ", LF"));
                ASSERT_EQ(fast_selection(*table, block), reference_selection(*table, block));
            }
        }
    }
}

// Several list files compiled together: every line gets exactly the lists
// whose own plain reading selects it, whatever the others hold (shared
// conditions, a row of empty conditions, no rows at all).
TEST(LineSelector, EachListOfSeveralGetsWhatItsPlainReadingPicks) {
    std::mt19937 rng(20261213);
    for (int round = 0; round < 200; ++round) {
        const int listCount = std::uniform_int_distribution<int>(1, 6)(rng);
        std::vector<std::unique_ptr<ConditionList>> tables;
        std::vector<const ConditionList*> given;
        for (int list = 0; list < listCount; ++list) {
            tables.push_back(std::make_unique<ConditionList>());
            // Rows 0 to 8 of a few conditions each; a shared alphabet makes shared conditions.
            fill_table(*tables.back(), rng, std::uniform_int_distribution<int>(0, 8)(rng), 6);
            given.push_back(tables.back().get());
        }
        const ConditionMatcher matcher(given);
        LineSelector selector(matcher);
        BlockSelection selection;
        for (LineEnd lineEnd : {LineEnd::CR, LineEnd::LF}) {
            SCOPED_TRACE("round " + std::to_string(round) + (lineEnd == LineEnd::CR ? ", CR" : ", LF"));
            Block block = random_block(rng, 300, lineEnd);
            // A long line is decided before its end once a list takes it.
            const std::string lineEnds = lineEnd == LineEnd::CR ? "\r" : "\n";
            std::string longLine = test::random_text(rng, 5000, without(without(kAlphabet, '\r'), '\n'));
            block.text += longLine + lineEnds + longLine + longLine + lineEnds;
            selector.select(block.text, block.lineEnd, selection);
            std::size_t next = 0;
            for_each_line(block.text, block.lineEnd, [&](std::string_view line) {
                std::vector<std::uint32_t> expected, got;
                for (int list = 0; list < listCount; ++list)
                    if (reference_selects(*tables[static_cast<std::size_t>(list)], line))
                        expected.push_back(static_cast<std::uint32_t>(list));
                if (next < selection.lines.size() && selection.lines[next].text.data() == line.data()) {
                    got.assign(selection.lists.begin() + selection.lists_begin(next),
                               selection.lists.begin() + selection.lines[next].listsEnd);
                    std::sort(got.begin(), got.end());
                    ++next;
                }
                ASSERT_EQ(got, expected) << "line at byte " << line.data() - block.text.data();
            });
            EXPECT_EQ(next, selection.lines.size());
        }
    }
}

TEST(LineSelector, BlockWithoutLineEndIsOneLine) {
    auto table = std::make_unique<ConditionList>();
    add_row(*table, "A|B");
    Block block{"xxBxxA", LineEnd::Unknown};
    EXPECT_EQ(fast_selection(*table, block), std::vector<std::string_view>{"xxBxxA"});
}

TEST(LineSelector, ConditionNeverMatchesAcrossLines) {
    auto table = std::make_unique<ConditionList>();
    add_row(*table, "b\nc");  // a lone LF is text in a CR file
    Block crFile{"ab\r\ncd\rb\ncd\r", LineEnd::CR};
    EXPECT_EQ(fast_selection(*table, crFile), std::vector<std::string_view>{"b\ncd"});
}

}  // namespace
}  // namespace tovrik

namespace tovrik {
namespace {

// A binary file can hold a long run of lead bytes with a match at every byte;
// each match must not cost a walk back to the start of the run.
TEST(LineSelector, LongRunOfLeadBytesStaysLinear) {
    auto table = std::make_unique<ConditionList>();
    add_row(*table, "\x81\x81\x81");  // found at every byte of the run, never on a boundary at both ends
    add_row(*table, "\x81\x40");
    const std::string run(400000, '\x81');
    Block evenRun{run + "\x40\r\n", LineEnd::CR};        // pairs off: 81 40 starts inside a character
    Block oddRun{run + "\x81\x40\r\n", LineEnd::CR};    // the last 81 starts a character with 40
    EXPECT_TRUE(fast_selection(*table, evenRun).empty());
    EXPECT_EQ(fast_selection(*table, oddRun).size(), 1u);
}

}  // namespace
}  // namespace tovrik

namespace tovrik {
namespace {

// The matcher takes literals of limited length; longer conditions must still
// be found whole, and only whole.
TEST(LineSelector, ConditionsLongerThanTheMatcherTakes) {
    const std::string longCondition = std::string(20000, 'x') + "y";
    auto table = std::make_unique<ConditionList>();
    add_row(*table, longCondition);
    add_row(*table, std::string(3000, '\x83') + "A");  // ends on "A" only when the 83s pair off
    Block block{"a" + longCondition + "b\r\n" +             // holds the condition
                    std::string(20001, 'x') + "\r\n" +      // its start, without the end
                    longCondition.substr(0, 15000) + "\r\n" +
                    std::string(3000, '\x83') + "A\r\n" +    // 1500 characters, then A
                    "\x83" + std::string(3000, '\x83') + "A\r\n",  // the last 83 takes the A
                LineEnd::CR};
    const auto chosen = fast_selection(*table, block);
    EXPECT_EQ(chosen, reference_selection(*table, block));
    EXPECT_EQ(chosen.size(), 2u);
}

}  // namespace
}  // namespace tovrik

namespace tovrik {
namespace {

// The matcher cannot take a literal that begins with a NUL byte: such
// conditions are looked for by the rest, or line by line when all is NUL.
TEST(LineSelector, ConditionsBeginningWithNulBytes) {
    const std::string withNul = kAlphabet + std::string(3, '\0');
    const std::vector<std::vector<std::string>> tables = {
        {std::string("\0A", 2)},
        {std::string("\0\0\x83", 3), "A|B"},
        {std::string("A\0", 2) + "|" + std::string("\0\x7C", 2)},
        {std::string("\0", 1), "B"},
    };
    std::mt19937 rng(7);
    for (const auto& rows : tables) {
        auto table = std::make_unique<ConditionList>();
        for (const std::string& row : rows) add_row(*table, row);
        for (int round = 0; round < 40; ++round) {
            Block block = random_block(rng, 300, round % 2 ? LineEnd::CR : LineEnd::LF, withNul);
            SCOPED_TRACE("table " + std::to_string(&rows - tables.data()) + ", round " + std::to_string(round));
            ASSERT_EQ(fast_selection(*table, block), reference_selection(*table, block));
        }
    }
}

}  // namespace
}  // namespace tovrik

namespace tovrik {
namespace {

// Lines that once cost time growing with the square of their length: a run of
// lead bytes with a one-byte condition every 100 bytes (each match walked back
// to the run's start), and a condition of NUL bytes only, which is read line by
// line. At these sizes a quadratic walk would take minutes.
TEST(LineSelector, LongLinesCostTimeInProportion) {
    std::string leadRun(std::size_t{4} << 20, '\x81');
    for (std::size_t i = 99; i < leadRun.size(); i += 100) leadRun[i] = '\x82';
    std::string nulLine(std::size_t{4} << 20, '\x83');
    nulLine += std::string(3, '\0');
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::string line;
        bool selected;
    };
    const Case cases[] = {
        {"0x82 every 100 bytes in a run of 0x81: each pairs with a neighbour", {"\x82"}, leadRun, false},
        {"the same run ending in a 0x82 of its own", {"\x82"}, leadRun + "\x82", true},
        {"NUL-only condition after a run of lead bytes", {std::string(3, '\0'), "\x83\x83"}, nulLine, true},
        {"NUL-only condition longer than any run of NULs, and 0x83 that always pairs off",
         {std::string(4, '\0'), "\x83"}, nulLine, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto table = std::make_unique<ConditionList>();
        for (const std::string& row : c.rows) add_row(*table, row);
        Block block{c.line + "\r\n", LineEnd::CR};
        EXPECT_EQ(fast_selection(*table, block).size(), c.selected ? 1u : 0u);
        EXPECT_EQ(reference_selects(*table, c.line), c.selected);
    }
}

}  // namespace
}  // namespace tovrik
