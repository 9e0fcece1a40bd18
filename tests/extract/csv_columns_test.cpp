// A CSV line as columns: names from the first line, and projection onto the
// chosen columns. Fields are split at every comma, quotes or not; only the
// first 44 columns count.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "extract/csv_columns.h"
#include "extract/line_reader.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

using test::all_columns;
using test::columns_of;

using test::fields;

std::vector<std::string> names(int n, const std::string& prefix = "f") {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

struct NamesCase {
    const char* what;
    std::string line;
    std::vector<std::string> expected;
};

TEST(ColumnNames, OneNamePerFieldUpTo44) {
    const NamesCase cases[] = {
        {"three fields", "a,b,c", {"a", "b", "c"}},
        {"no comma: the whole line", "abc", {"abc"}},
        {"empty line: one empty name", "", {""}},
        {"empty fields keep their places", ",b,,", {"", "b", "", ""}},
        {"a comma between quotes separates, quotes stay", "\"x,y\",z", {"\"x", "y\"", "z"}},
        {"spaces are kept", " a , b ", {" a ", " b "}},
        {"double-byte names (po, katakana A)", "\x83\x7C,\x83\x41", {"\x83\x7C", "\x83\x41"}},
        {"exactly 44 fields", fields(44), names(44)},
        {"45 fields: the first 44", fields(45), names(44)},
        {"50 fields: the 44th name stops at its comma", fields(50), names(44)},
    };
    for (const NamesCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        EXPECT_EQ(reference_column_names(tc.line), tc.expected);
    }
}

struct ProjectionCase {
    const char* what;
    std::string line;
    ColumnSelection columns;
    std::string expected;
};

TEST(Projection, ChosenFieldsJoinedByCommas) {
    const ProjectionCase cases[] = {
        // The examples of the column rules.
        {"a,b,c 0 2", "a,b,c", columns_of({0, 2}), "a,c"},
        {"a,b,c 0 1", "a,b,c", columns_of({0, 1}), "a,b"},
        {"a,b,c 2", "a,b,c", columns_of({2}), "c"},
        {"a,,c 0 1 2", "a,,c", columns_of({0, 1, 2}), "a,,c"},
        {"a,b, 0 1 2", "a,b,", columns_of({0, 1, 2}), "a,b,"},
        {"a,b, 0 1", "a,b,", columns_of({0, 1}), "a,b"},
        {"abc 0", "abc", columns_of({0}), "abc"},
        // More.
        {"middle field only", "a,b,c", columns_of({1}), "b"},
        {"columns past the line's end are ignored", "a,b,c", columns_of({0, 1, 2, 3, 40}), "a,b,c"},
        {"a comma between quotes separates", "\"x,y\",z", columns_of({1}), "y\""},
        {"spaces and quotes kept", " \"a\" , b ", columns_of({0, 1}), " \"a\" , b "},
        {"double-byte fields", "\x83\x7C,\x83\x41,\x83\x5C", columns_of({0, 2}), "\x83\x7C,\x83\x5C"},
        {"invalid bytes kept", "\xFD\x83,\x80\xFF", all_columns(), "\xFD\x83,\x80\xFF"},
        // Nothing chosen before the last field, and the last one not chosen: empty.
        {"nothing chosen", "a,b,c", columns_of({}), ""},
        {"no comma, not chosen", "abc", columns_of({}), ""},
        {"only a column the line does not have", "a,b", columns_of({5}), ""},
        {"empty line", "", columns_of({0}), ""},
        // 44 fields: the last field is still the last field.
        {"44 fields, all", fields(44), all_columns(), fields(44)},
        {"44 fields, the last only", fields(44), columns_of({43}), "f43"},
        {"44 fields, all but the last", fields(44), [] {
             ColumnSelection c = all_columns();
             c[43] = false;
             return c;
         }(), fields(43)},
        // 45 and more: every written field keeps its comma, the rest is dropped.
        {"45 fields, all", fields(45), all_columns(), fields(44) + ","},
        {"45 fields, column 43 only", fields(45), columns_of({43}), "f43,"},
        {"45 fields, column 0 only", fields(45), columns_of({0}), "f0,"},
        {"45 fields, none", fields(45), columns_of({}), ""},
        {"60 fields, all", fields(60), all_columns(), fields(44) + ","},
    };
    for (const ProjectionCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        EXPECT_EQ(projection(tc.line, tc.columns), tc.expected);
    }
}

// The run appends every projection to one output buffer: a projection must
// never take back a character that an earlier line put there.
TEST(Projection, AppendingLeavesEarlierTextAlone) {
    std::string out = "kept,";
    append_projection("a,b,c", columns_of({}), out);
    EXPECT_EQ(out, "kept,");
    append_projection("x", columns_of({1}), out);
    EXPECT_EQ(out, "kept,");
    append_projection("a,b,c", columns_of({0, 2}), out);
    EXPECT_EQ(out, "kept,a,c");
    append_projection("a,b,c", columns_of({0}), out);
    EXPECT_EQ(out, "kept,a,ca");
}

TEST(Projection, FixtureLineOf45Fields) {
    std::string text = test::fixture_bytes("wide45.csv");
    std::vector<std::string> lines;
    for_each_line(text, LineEnd::CR, [&](std::string_view line) { lines.emplace_back(line); });
    ASSERT_EQ(lines.size(), 3u);

    EXPECT_EQ(reference_column_names(lines[0]).size(), 44u);
    EXPECT_EQ(reference_column_names(lines[0]).back(), "\x97\xf1" "43");  // 列43
    EXPECT_EQ(projection(lines[1], all_columns()), fields(44, "v") + ",");
    EXPECT_EQ(projection(lines[2], all_columns()), fields(44, "w"));
}

}  // namespace
}  // namespace tovrik

namespace tovrik {
namespace {

// The plain rule, field by field: the chosen fields among the first 44, each
// with the comma after it, and for a line of at most 44 fields without the
// comma that the last chosen field brought.
std::string plain_projection(const std::string& line, const ColumnSelection& columns) {
    std::vector<std::string> fields;
    std::string field;
    for (char ch : line) {
        if (ch == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += ch;
        }
    }
    fields.push_back(field);
    std::string out;
    for (std::size_t c = 0; c < fields.size() && c <= static_cast<std::size_t>(Km_Max); ++c) {
        if (!columns[c]) continue;
        out += fields[c];
        if (c + 1 < fields.size()) out += ',';
    }
    if (fields.size() <= static_cast<std::size_t>(Km_Max + 1) && !out.empty() && out.back() == ',' &&
        !(columns[fields.size() - 1]))
        out.pop_back();
    return out;
}

// Lines of any length and number of fields, commas among bytes that look like
// them in other ways (0xAC, 0x2D), the first columns chosen (the fast way) or
// any of them. One line in ten is long (to 9,000 bytes), with few fields or
// with thousands, so that its commas are counted over many rounds of sixteen
// bytes.
TEST(Projection, MatchesThePlainRuleOnRandomLines) {
    std::mt19937 rng(5);
    const std::string alphabet = std::string(",,,,ab\xAC\x2D\x83\x7C", 10);
    for (int round = 0; round < 3000; ++round) {
        std::string line;
        if (round % 10 == 5) {
            line.assign(4000 + rng() % 5000, 'a');
            for (std::size_t i = 0; i < line.size(); ++i) line[i] = alphabet[4 + rng() % (alphabet.size() - 4)];
            const std::size_t commas = round % 20 == 5 ? rng() % 50 : line.size();
            for (std::size_t c = 0; c < commas; ++c) line[rng() % line.size()] = ',';
        } else {
            const std::size_t length = rng() % 200;
            for (std::size_t i = 0; i < length; ++i) line += alphabet[rng() % alphabet.size()];
        }
        ColumnSelection columns{};
        const bool leading = round % 2 == 0;
        const int chosen = static_cast<int>(rng() % 46);
        for (int c = 0; c <= Km_Max; ++c) columns[static_cast<std::size_t>(c)] = leading ? c < chosen : rng() % 2 == 0;
        ASSERT_EQ(projection(line, columns), plain_projection(line, columns)) << "round " << round << ": " << line;
        // Read quoted, a line without a double quote is cut where it is read plainly.
        std::string quoted;
        Projection(columns, true).append(line, quoted);
        ASSERT_EQ(quoted, plain_projection(line, columns)) << "round " << round << ", quoted: " << line;
    }
}

// Commas counted sixteen bytes at a time: lines where every lane of the
// count meets exactly 255 or 256 commas, or one more, and the count must not
// wrap to a line of few fields.
TEST(Projection, LinesOfThousandsOfCommas) {
    ColumnSelection first45{};
    first45.fill(true);
    ColumnSelection first3{};
    for (int c = 0; c < 3; ++c) first3[static_cast<std::size_t>(c)] = true;
    for (const std::size_t commas : {std::size_t{16 * 255}, std::size_t{16 * 256}, std::size_t{16 * 256 + 1},
                                     std::size_t{16 * 512}}) {
        const std::string line = std::string(commas, ',') + "x";
        EXPECT_EQ(projection(line, first45), plain_projection(line, first45)) << commas << " commas";
        EXPECT_EQ(projection(line, first3), plain_projection(line, first3)) << commas << " commas";
    }
}

}  // namespace
}  // namespace tovrik
