// The column names the window shows and the command-line tool ticks by
// default, read from a CSV's first line in chunks: the same names as
// column_names gives for the line held whole, whatever the chunk size, with
// each name cut at 1 KiB on a character boundary, however long the first line
// is, and nothing read past the last name shown.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "extract/column_names_reader.h"
#include "extract/csv_columns.h"
#include "extract/file_error.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

using namespace std::string_literals;

constexpr std::size_t kMax = kColumnNameMaxBytes;
const std::size_t kChunkSizes[] = {1, 2, 3, 5, 7, 64, 1023, 1024, 1025, std::size_t{64} << 10};

std::vector<ColumnName> whole(const std::vector<std::string>& texts) {
    std::vector<ColumnName> names;
    for (const std::string& t : texts) names.push_back({t, false});
    return names;
}

std::string fields(int n) {
    std::string line;
    for (int i = 0; i < n; ++i) line += (i ? "," : "") + ("f"s + std::to_string(i));
    return line;
}

// Bytes this process has read from files so far.
std::optional<long long> bytes_read_so_far() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return std::nullopt;
}

TEST(ColumnNamesReader, SameNamesAsTheLineHeldWholeForEveryChunkSize) {
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::string> firstLine;  // none: an empty file names no column
    };
    const Case cases[] = {
        {"CR LF file", "a,b,c\r\n1,2,3,4\r\n", "a,b,c"},
        {"CR file", "a,b\rc,d,e\r", "a,b"},
        {"LF file", "a,b\nc,d,e\n", "a,b"},
        {"no line end", "a,,b,", "a,,b,"},
        {"empty first line", "\r\nx,y", ""},
        {"empty file", "", std::nullopt},
        {"double-byte names, trail bytes 0x5C and 0x7C", "\x83\x5C,\x83\x7C\x83\x41,\x95\x5C\r\n", "\x83\x5C,\x83\x7C\x83\x41,\x95\x5C"},
        {"NUL and bytes outside CP932", "a\0b,\xFD\x83\r\n"s, "a\0b,\xFD\x83"s},
        {"45 fields: the first 44", fields(45) + "\r\n", fields(45)},
        {"44 fields", fields(44), fields(44)},
    };
    test::TempFolder dir;
    for (const Case& tc : cases) {
        test::write_file(dir.file("t.csv"), tc.bytes);
        const std::vector<ColumnName> expected =
            tc.firstLine ? whole(reference_column_names(*tc.firstLine)) : std::vector<ColumnName>{};
        for (std::size_t chunk : kChunkSizes) {
            SCOPED_TRACE(std::string(tc.what) + ", chunks of " + std::to_string(chunk));
            ColumnNames got = read_column_names(dir.file("t.csv"), chunk);
            EXPECT_EQ(got.names, expected);
        }
        if (tc.firstLine) {
            SCOPED_TRACE(std::string(tc.what) + ", the line given whole");
            EXPECT_EQ(column_names_of_line(*tc.firstLine), expected);
        }
    }
}

// A long name keeps its first 1 KiB, or one byte less where the limit would
// split a double-byte character; the chunk ends fall everywhere around it.
TEST(ColumnNamesReader, LongNamesCutOnACharacterBoundary) {
    const std::string a = "\x83\x41";  // katakana A: lead byte, trail byte
    struct Case {
        const char* what;
        std::string name;
        std::string kept;
        bool cut;
    };
    const Case cases[] = {
        {"exactly 1 KiB: whole", std::string(kMax, 'x'), std::string(kMax, 'x'), false},
        {"1 KiB ending in a double-byte character: whole", std::string(kMax - 2, 'x') + a,
         std::string(kMax - 2, 'x') + a, false},
        {"one byte more", std::string(kMax + 1, 'x'), std::string(kMax, 'x'), true},
        {"a character across the limit is left out", std::string(kMax - 1, 'x') + a + "y",
         std::string(kMax - 1, 'x'), true},
        {"a character ending at the limit is kept", std::string(kMax - 2, 'x') + a + "y",
         std::string(kMax - 2, 'x') + a, true},
        // 0x81 is a lead byte and a trail byte: only the run's start tells the pairs.
        {"lead bytes paired from the start", std::string(kMax + 9, '\x81'), std::string(kMax, '\x81'), true},
        {"lead bytes paired from the second byte", "x" + std::string(kMax + 9, '\x81'),
         "x" + std::string(kMax - 2, '\x81'), true},
        {"a lead byte the comma follows is a character of its own", std::string(kMax - 1, 'x') + "\x83",
         std::string(kMax - 1, 'x') + "\x83", false},
        {"a name longer than the chunks", std::string(200000, 'z'), std::string(kMax, 'z'), true},
    };
    test::TempFolder dir;
    for (const Case& tc : cases) {
        // The long name between two short ones.
        test::write_file(dir.file("t.csv"), "first," + tc.name + ",last\r\nrest\r\n");
        const std::vector<ColumnName> expected{{"first", false}, {tc.kept, tc.cut}, {"last", false}};
        for (std::size_t chunk : kChunkSizes) {
            SCOPED_TRACE(std::string(tc.what) + ", chunks of " + std::to_string(chunk));
            ColumnNames got = read_column_names(dir.file("t.csv"), chunk);
            EXPECT_TRUE(got.names == expected);
        }
    }
}

// However long the first line, what is read stays bounded once the last
// name the window can show has begun: the reading stops at the 44th name. The
// file is sparse: its gigabytes of zeros take no disk.
TEST(ColumnNamesReader, ReadingStopsAtTheLastNameShown) {
    if (!bytes_read_so_far()) GTEST_SKIP() << "/proc/self/io is not available";
    const std::uintmax_t kHuge = std::uintmax_t{4} << 30;
    test::TempFolder dir;
    const std::string path = dir.file("huge.csv");
    test::write_file(path, fields(44) + ",");  // then zeros, no line end
    std::filesystem::resize_file(test::fs_path(path), kHuge);
    const long long before = *bytes_read_so_far();
    ColumnNames got = read_column_names(path);
    const long long read = *bytes_read_so_far() - before;
    EXPECT_TRUE(got.names == whole(reference_column_names(fields(44))));
    EXPECT_LE(read, 1 << 20);
}

// Every "," of a first line is counted however far into it, both when the
// window reads the names from the file and when the command line takes the
// columns from the line it holds; each name keeps only its beginning.
TEST(ColumnNamesReader, NamesFarIntoALongFirstLineAreCounted) {
    const std::size_t kLong = std::size_t{17} << 20;  // more than 16 MiB
    const std::string x(kLong, 'X');
    const ColumnName cutX{std::string(kMax, 'X'), true};
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<ColumnName> expected;
    };
    const Case cases[] = {
        {"a name after 17 MiB", "id," + x + ",tail\r\n1,v,t\r\n", {{"id", false}, cutX, {"tail", false}}},
        {"a first name without end", x, {cutX}},
        {"a second name without end", "a," + x, {{"a", false}, cutX}},
        {"an empty name after 17 MiB without end", "a," + x + ",", {{"a", false}, cutX, {"", false}}},
    };
    test::TempFolder dir;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        test::write_file(dir.file("t.csv"), tc.bytes);
        ColumnNames got = read_column_names(dir.file("t.csv"));
        EXPECT_TRUE(got.names == tc.expected);
        const std::string_view line = std::string_view(tc.bytes).substr(0, tc.bytes.find('\r'));
        EXPECT_TRUE(column_names_of_line(line) == tc.expected);
    }
}

TEST(ColumnNamesReader, FileThatCannotBeReadThrows) {
    test::TempFolder dir;
    for (const test::UnreadablePath& tc : test::unreadable_paths(dir)) {
        SCOPED_TRACE(tc.path);
        try {
            read_column_names(tc.path);
            ADD_FAILURE() << "read";
        } catch (const FileError& e) {
            EXPECT_EQ(e.message(), test::cannot_open(tc.path, tc.cause));
        }
    }
}

// A UTF-16 CSV names no columns: the window says why, with the run's words.
TEST(ColumnNamesReader, Utf16FileIsRefused) {
    for (const std::string mark : {"\xFF\xFE", "\xFE\xFF"}) {
        test::TempFolder dir;
        test::write_file(dir.file("u.csv"), mark + std::string("a\0,\0b\0\r\0\n\0", 10));
        try {
            read_column_names(dir.file("u.csv"));
            ADD_FAILURE() << "names read from a UTF-16 file";
        } catch (const FileError& e) {
            EXPECT_EQ(e.message(), (RunMessage{.kind = RunMessage::Kind::FileIsUtf16, .path = dir.file("u.csv")}));
        }
    }
}

}  // namespace
}  // namespace tovrik
