// A file's lines cut at its offsets, as the workers of a pass read them:
// whatever the size of the ranges, and wherever their ends fall (between a
// CR and its LF, inside a double-byte character, inside a line longer than
// many ranges), the blocks follow one another and hold the lines the line
// reader gives, each once; a file cut short or grown fails as changed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "extract/file_error.h"
#include "extract/line_reader.h"
#include "extract/lines_at_offsets.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

struct OffsetsCase {
    const char* what;
    std::string bytes;
};

const OffsetsCase kCases[] = {
    {"CR LF", "h\r\nab\r\ncd\r\n\r\nef\r\n"},
    {"CR LF, last line without an end", "h\r\nab\r\ncd"},
    {"CR LF, a lone CR at the end", "h\r\nab\r"},
    {"CR LF, CR CR LF and lone LFs inside lines", "h\r\na\r\r\nb\nc\r\n\nd\r\n"},
    {"CR", "h\ra\rb\r\rc"},
    {"LF", "h\na\nb\n\nc\n"},
    {"LF, CR before LF dropped and a CR at the end", "h\na\r\nb\rc\n\r"},
    {"LF, a CR LF line and a lone CR at the end", "h\n\r\nb\n\r"},
    {"double-byte characters whose second byte is \\ or |",
     "h\r\n\x83\x5C\x83\x7C,\x94\x5C\r\n\x83\x41\x83\x5C\r\n\x83\x7C"},
    {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFh\r\n\xE8\x83\xBD,a\r\n\xE3\x82\xBD\r\n"},
    {"lines longer than many ranges", "h\r\n" + std::string(300, 'x') + "\r\nshort\r\n" + std::string(200, 'y') +
                                          "\r\n\r\n" + std::string(150, 'z')},
    {"NUL bytes", "h\r\na\0b\r\n\0\r\n"s},
};

// The lines of the file after its first, as the line reader gives them; and
// how its lines end and where the second line starts.
struct Reference {
    Lines lines;
    LineEnd lineEnd = LineEnd::Unknown;
    std::uint64_t secondLine = 0;
};

Reference read_by_lines(const std::string& path, const std::string& bytes) {
    Reference reference;
    LineReader reader(path);
    std::string_view line;
    if (!reader.next_line(line)) return reference;
    reference.lineEnd = reader.line_end();
    reference.secondLine = first_line_span(bytes, reference.lineEnd).next;
    while (reader.next_line(line)) reference.lines.emplace_back(line);
    return reference;
}

TEST(LinesAtOffsets, RangesOfAnySizeGiveTheLinesInOrder) {
    for (const OffsetsCase& tc : kCases) {
        SCOPED_TRACE(tc.what);
        test::TempFolder dir;
        const std::string path = dir.file("data.csv");
        test::write_file(path, tc.bytes);
        const Reference reference = read_by_lines(path, tc.bytes);
        ASSERT_NE(reference.lineEnd, LineEnd::Unknown);
        const platform::InputFile file = platform::InputFile::open_regular(path);
        // From the second line, as a pass starts after its first block, and from the file's start.
        for (const std::uint64_t begin : {reference.secondLine, std::uint64_t{0}}) {
            Lines expected = reference.lines;
            if (begin == 0) expected.insert(expected.begin(), std::string(tc.bytes.substr(0, tc.bytes.find_first_of("\r\n"))));
            const LinesAtOffsets offsets(file, begin, reference.lineEnd);
            ASSERT_EQ(offsets.end(), tc.bytes.size());
            for (std::uint64_t rangeSize = 1; rangeSize <= tc.bytes.size(); ++rangeSize) {
                SCOPED_TRACE("from " + std::to_string(begin) + ", ranges of " + std::to_string(rangeSize));
                ReadBuffer buffer;
                std::string joined;
                Lines lines;
                std::uint64_t nextLine = begin;
                for (std::uint64_t from = begin; from < offsets.end(); from += rangeSize) {
                    const std::uint64_t to = std::min(from + rangeSize, offsets.end());
                    const OffsetBlock block = offsets.lines_starting_in(from, to, buffer);
                    if (block.lines.empty()) continue;
                    EXPECT_EQ(block.begin, nextLine);
                    EXPECT_GE(block.begin, from);
                    EXPECT_LT(block.begin, to);
                    nextLine = block.begin + block.lines.size();
                    joined += block.lines;
                    for_each_line(block.lines, reference.lineEnd, [&](std::string_view l) { lines.emplace_back(l); });
                }
                EXPECT_EQ(joined, tc.bytes.substr(static_cast<std::size_t>(begin)));
                EXPECT_EQ(lines, expected);
            }
        }
    }
}

// A file cut short fails where a range reaches past its new end; one that
// grows or is written in place fails the check made once all is read.
TEST(LinesAtOffsets, AFileChangedWhileReadFailsAsChanged) {
    std::string csv;
    for (int i = 0; i < 1000; ++i) csv += "line " + std::to_string(i) + ",\x94\x5C\r\n";
    const struct {
        const char* what;
        std::uintmax_t newSize;  // 0: a line added at the end
    } cases[] = {{"cut short", csv.size() / 2}, {"grows", 0}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        test::TempFolder dir;
        const std::string path = dir.file("data.csv");
        test::write_file(path, csv);
        const platform::InputFile file = platform::InputFile::open_regular(path);
        const LinesAtOffsets offsets(file, 0, LineEnd::CR);
        ReadBuffer buffer;
        EXPECT_EQ(offsets.lines_starting_in(0, 1000, buffer).lines.substr(0, 9), "line 0,\x94\x5C");
        EXPECT_NO_THROW(file.check_unchanged());
        std::error_code error;
        if (tc.newSize > 0) {
            std::filesystem::resize_file(test::fs_path(path), tc.newSize, error);
        } else {
            std::ofstream more(test::fs_path(path), std::ios::binary | std::ios::app);
            more << "line 1000,\x94\x5C\r\n";
            more.close();
            if (!more) error = std::make_error_code(std::errc::permission_denied);
        }
#ifdef _WIN32
        // The file is open without sharing it for writing: the change is refused.
        EXPECT_TRUE(error);
        continue;
#endif
        ASSERT_FALSE(error) << error.message();
        const auto fails_as_changed = [&](auto&& read) {
            try {
                read();
                ADD_FAILURE() << "no failure";
            } catch (const FileError& e) {
                EXPECT_EQ(e.message(), test::cannot_read(path, {.kind = ErrorCause::Kind::Changed}));
            }
        };
        if (tc.newSize > 0)
            fails_as_changed([&] { offsets.lines_starting_in(csv.size() - 1000, csv.size(), buffer); });
        fails_as_changed([&] { file.check_unchanged(); });
    }
}

}  // namespace
}  // namespace tovrik
