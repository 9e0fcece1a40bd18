// Reading a condition list file into the condition table: comment lines,
// conditions split at "|", at most 10 conditions a row and 300 rows a file.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "extract/condition_list.h"
#include "extract/match/reference_selection.h"
#include "extract/file_error.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using test::write_file;

// Flattens a table into the texts of its rows, in order, so that a whole table can be compared
// with one EXPECT_EQ and a failure prints every row.
Rows rows_of(const ConditionList& table) {
    Rows rows;
    for (const ConditionRow& conditionRow : table.rows) {
        std::vector<std::string> row;
        for (const Condition& condition : conditionRow.conditions) row.push_back(condition.text);
        rows.push_back(row);
    }
    return rows;
}

// Writes the bytes unchanged to c.lst in a fresh folder, so each case's line ends are exactly
// those it gives. The table is read into before the folder is removed on return.
Rows read_rows(const std::string& fileBytes) {
    test::TempFolder dir;
    write_file(dir.file("c.lst"), fileBytes);
    auto table = std::make_unique<ConditionList>();
    read_condition_list(dir.file("c.lst"), *table);
    return rows_of(*table);
}

// Builds n numbered conditions joined by bars: pieces(3) is "1|2|3", and piece_list(3), {"1", "2",
// "3"}, is how that line is expected to split.
std::string pieces(int n) {
    std::string line;
    for (int i = 1; i <= n; ++i) line += (i > 1 ? "|" : "") + std::to_string(i);
    return line;
}

std::vector<std::string> piece_list(int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back(std::to_string(i));
    return out;
}

struct RowCase {
    const char* what;
    std::string line;
    std::vector<std::string> conditions;
};

// A lone 0x83 takes the bar after it as its second byte, so "a\x83|b" stays one condition. With
// pieces(10) + "|", the empty eleventh condition is dropped.
TEST(ConditionList, LineSplitsIntoConditionsAtBars) {
    const RowCase cases[] = {
        {"two conditions", "ABC|12", {"ABC", "12"}},
        {"no bar", "ABC", {"ABC"}},
        {"empty line: one empty condition", "", {""}},
        {"bar alone: two empty conditions", "|", {"", ""}},
        {"trailing bar: empty last condition", "a|", {"a", ""}},
        {"leading bar", "|a", {"", "a"}},
        {"neighbouring bars", "a||b", {"a", "", "b"}},
        {"no trimming, commas and quotes belong to the condition", " a, b |\"c\" ", {" a, b ", "\"c\" "}},
        {"apostrophe after a space is not a comment", " 'x|y", {" 'x", "y"}},
        {"po (83 7C) is not a separator", "\x83\x7C\x83\x93|\x83\x7C", {"\x83\x7C\x83\x93", "\x83\x7C"}},
        {"a lone lead byte before a bar joins it", "a\x83|b", {"a\x83|b"}},
        {"exactly 10 conditions", pieces(10), piece_list(10)},
        {"11 conditions: the first 10", pieces(11), piece_list(10)},
        {"10 bars then nothing: the empty 11th is dropped", pieces(10) + "|", piece_list(10)},
        {"many conditions: the first 10", pieces(15), piece_list(10)},
        {"bars inside po do not count toward 10",
         "\x83\x7C|\x83\x7C|\x83\x7C|\x83\x7C|\x83\x7C|\x83\x7C|\x83\x7C|\x83\x7C|\x83\x7C|x",
         {"\x83\x7C", "\x83\x7C", "\x83\x7C", "\x83\x7C", "\x83\x7C", "\x83\x7C", "\x83\x7C", "\x83\x7C", "\x83\x7C", "x"}},
    };
    for (const RowCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        // Every case line gets a CR LF end and must come back as one row.
        EXPECT_EQ(read_rows(tc.line + "\r\n"), Rows{tc.conditions});
    }
}

// Only a line whose first byte is an apostrophe is skipped, a lone "'" included. An empty line is
// still a row of one empty condition.
TEST(ConditionList, CommentLinesAreSkipped) {
    EXPECT_EQ(read_rows(test::crlf_lines({"'comment|x", "a|b", "'", "", " 'not a comment", "c"})),
              (Rows{{"a", "b"}, {""}, {" 'not a comment"}, {"c"}}));
}

// An empty file and a file of comment lines both leave the table with no rows.
TEST(ConditionList, NoRows) {
    EXPECT_EQ(read_rows(""), Rows{});
    EXPECT_EQ(read_rows(test::crlf_lines({"'only", "'comments"})), Rows{});
}

// 300 rows are taken; comment lines between them do not count.
TEST(ConditionList, AtMost300Rows) {
    std::vector<std::string> lines;
    std::vector<std::string> expected;
    // Every third row gets a comment line before it: 320 rows and 106 comments. Only k1 to k300
    // are expected.
    for (int i = 1; i <= 320; ++i) {
        if (i % 3 == 0) lines.push_back("'comment " + std::to_string(i));
        lines.push_back("k" + std::to_string(i) + "|x");
        if (i <= 300) expected.push_back("k" + std::to_string(i));
    }
    Rows rows = read_rows(test::crlf_lines(lines));
    ASSERT_EQ(rows.size(), 300u);
    // Row r must be the (r + 1)th of the file with its second condition: rows[0] is {"k1", "x"}.
    for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r], (std::vector<std::string>{expected[r], "x"}));
}

// Rows past 300 and conditions past 10 a row are left out, but counted for
// the status line: the whole file is read, a piece at a time.
TEST(ConditionList, WhatIsLeftOutIsCounted) {
    // rows(2, "\n") is "r1\nr2\n".
    auto rows = [](int n, const std::string& end) {
        std::string text;
        for (int i = 1; i <= n; ++i) text += "r" + std::to_string(i) + end;
        return text;
    };
    // Comment lines in CR LF: the file is read in pieces, which end between
    // CR and LF at one of three places of the rows before. An LF taken for the
    // start of a line would make the comment a row.
    const std::string comments = [] {
        std::string text;
        for (int i = 0; i < 1'000'000; ++i) text += "'\r\n";
        return text + "last\r\n";
    }();
    // The counts follow from the rows past 300. For 10,000 rows, 9,700 are not used. After 300
    // rows, "b" and the empty line are 2 rows and the comments none. For 11, 15 and 10 conditions,
    // 1 + 5 + 0 = 6 are not used. Empty conditions past the tenth are not counted, only "x". The
    // 12 conditions of row 301 count as one row and no conditions.
    const struct {
        const char* what;
        std::string list;
        std::int64_t rowsNotUsed, conditionsNotUsed;
    } cases[] = {
        {"300 rows", rows(300, "\r\n"), 0, 0},
        {"10,000 rows", rows(10'000, "\r\n"), 9'700, 0},
        {"comment lines are no rows", rows(300, "\r\n") + "'a\r\nb\r\n'c\r\n\r\n", 2, 0},
        {"LF, the last row without an end", rows(302, "\n") + "last", 3, 0},
        {"CR", rows(305, "\r") + "'x\r\n", 5, 0},
        {"CR LF cut into pieces, 1", rows(300, "\r\n") + comments, 1, 0},
        {"CR LF cut into pieces, 2", "x" + rows(300, "\r\n") + comments, 1, 0},
        {"CR LF cut into pieces, 3", "xx" + rows(300, "\r\n") + comments, 1, 0},
        {"11, 15 and 10 conditions", test::crlf_lines({pieces(11), pieces(15), pieces(10)}), 0, 6},
        {"empty pieces past 10 change nothing", test::crlf_lines({pieces(10) + "|", pieces(10) + "||x|"}), 0, 1},
        {"bars inside po are no bars", test::crlf_lines({pieces(10) + "|\x83\x7C"}), 0, 1},
        {"conditions of rows not used are not counted", rows(300, "\r\n") + pieces(12) + "\r\n", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder dir;
        write_file(dir.file("c.lst"), c.list);
        auto table = std::make_unique<ConditionList>();
        read_condition_list(dir.file("c.lst"), *table);
        EXPECT_EQ(table->rowsNotUsed, c.rowsNotUsed);
        EXPECT_EQ(table->conditionsNotUsed, c.conditionsNotUsed);
    }
}

// Read as bytes, a UTF-16 list would make conditions that match nothing.
TEST(ConditionList, Utf16ListIsRefused) {
    // The length 6 is given because the UTF-16 bytes hold NULs, and a string built from them
    // without a length would end at the first NUL.
    for (const std::string mark : {"\xFF\xFE", "\xFE\xFF"}) {
        test::TempFolder dir;
        write_file(dir.file("u.lst"), mark + std::string("a\0\r\0\n\0", 6));
        auto table = std::make_unique<ConditionList>();
        try {
            read_condition_list(dir.file("u.lst"), *table, {Encoding::Cp932});
            // A failure here is not fatal, so the other byte order is still tried.
            ADD_FAILURE() << "a UTF-16 list file was read";
        } catch (const FileError& e) {
            // The message names the file and the UTF-16 refusal, though Cp932 was asked for.
            EXPECT_EQ(e.message(), (RunMessage{.kind = RunMessage::Kind::FileIsUtf16, .path = dir.file("u.lst")}));
        }
    }
}

TEST(ConditionList, LineEndsOfTheFile) {
    // LF, lone CR and CR LF each end a line. A last line without an end is still a row, and CR LF
    // CR LF leaves an empty row between.
    EXPECT_EQ(read_rows("a|b\nc\n"), (Rows{{"a", "b"}, {"c"}}));
    EXPECT_EQ(read_rows("a|b\rc"), (Rows{{"a", "b"}, {"c"}}));
    EXPECT_EQ(read_rows("a\r\n\r\nb\r\n"), (Rows{{"a"}, {""}, {"b"}}));
}

// A table is filled anew for each list file of a run.
TEST(ConditionList, ReadingAgainReplacesTheRows) {
    test::TempFolder dir;
    write_file(dir.file("long.lst"), test::crlf_lines({"a|b|c", "d", "e|f"}));
    write_file(dir.file("short.lst"), test::crlf_lines({"g"}));
    auto table = std::make_unique<ConditionList>();
    read_condition_list(dir.file("long.lst"), *table);
    // The second read must drop all three rows of the first. Matching through the table must also
    // no longer find "d", which only the first file held.
    read_condition_list(dir.file("short.lst"), *table);
    EXPECT_EQ(rows_of(*table), Rows{{"g"}});
    EXPECT_FALSE(reference_selects(*table, "d"));
    EXPECT_TRUE(reference_selects(*table, "g"));
}

TEST(ConditionList, MissingFileNamesFileAndReason) {
    test::TempFolder dir;
    auto table = std::make_unique<ConditionList>();
    // If no FileError is thrown, the test stops at FAIL. The message names the path and that the
    // file was not found.
    try {
        read_condition_list(dir.file("none.lst"), *table);
        FAIL() << "no error for a missing list file";
    } catch (const FileError& e) {
        EXPECT_EQ(e.message(), test::cannot_open(dir.file("none.lst"), test::file_not_found()));
    }
}

// po.lst holds bytes whose second byte equals a bar, yet each line splits only at its real bar.
TEST(ConditionList, FixtureWithPo) {
    auto table = std::make_unique<ConditionList>();
    read_condition_list(test::fixture_path("po.lst"), *table);
    // ポンプ|東京 and プ|ポート
    EXPECT_EQ(rows_of(*table), (Rows{{"\x83\x7C\x83\x93\x83\x76", "\x93\x8C\x8B\x9E"},
                                     {"\x83\x76", "\x83\x7C\x81\x5B\x83\x67"}}));
}

}  // namespace
}  // namespace tovrik
