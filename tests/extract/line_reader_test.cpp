// Reading text files as lines, a buffer at a time. CR or CR LF ends a line and
// a lone LF belongs to the line, unless the file's first line end is a lone
// LF: then LF ends lines and a CR right before it is dropped.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "extract/file_error.h"
#include "extract/line_reader.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

Lines lines_by_next_line(const std::string& path) {
    LineReader reader(path);
    Lines lines;
    std::string_view line;
    while (reader.next_line(line)) lines.emplace_back(line);
    return lines;
}

// As the run hands blocks to its workers: the first line on its own, the
// rest by blocks taken over into storage of the caller's.
Lines lines_by_taken_blocks(const std::string& path) {
    LineReader reader(path);
    Lines lines;
    std::string_view line;
    if (reader.next_line(line)) lines.emplace_back(line);
    std::vector<char> storage[3];  // taken in turn, as the workers' jobs are
    std::string_view block;
    for (int turn = 0; reader.take_block(storage[turn % 3], block); ++turn)
        for_each_line(block, reader.line_end(), [&](std::string_view l) { lines.emplace_back(l); });
    return lines;
}

struct LineEndCase {
    const char* what;
    std::string bytes;
    Lines lines;
};

const LineEndCase kLineEndCases[] = {
    {"CR LF", "a\r\nb\r\n", {"a", "b"}},
    {"CR", "a\rb\r", {"a", "b"}},
    {"last line without an end", "a\r\nb", {"a", "b"}},
    {"no line end at all", "abc", {"abc"}},
    {"empty file", "", {}},
    {"one empty line", "\r\n", {""}},
    {"empty lines", "\r\n\r\n", {"", ""}},
    {"a lone CR is an empty line", "\r", {""}},
    {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
    {"lone LF belongs to the line in a CR LF file", "a\r\nb\nc\r\n", {"a", "b\nc"}},
    {"lone LF in a CR file", "a\rb\nc\r", {"a", "b\nc"}},
    {"LF after a line end is a line of its own", "a\r\n\n", {"a", "\n"}},
    {"LF file", "a\nb\n", {"a", "b"}},
    {"LF file, CR before LF dropped", "a\nb\r\nc", {"a", "b", "c"}},
    {"LF file, lone CR belongs to the line", "a\nb\rc\n", {"a", "b\rc"}},
    {"LF file, empty lines", "\n\n", {"", ""}},
    {"LF file, CR LF line is empty", "a\n\r\nb", {"a", "", "b"}},
    {"LF file, CR at the end of the file dropped", "a\nb\r", {"a", "b"}},
    {"LF file, CR alone at the end is an empty line", "a\n\r", {"a", ""}},
    {"double-byte characters are not cut", "\x83\x7C\r\n\x83\x41,\x83\x5C\r\n", {"\x83\x7C", "\x83\x41,\x83\x5C"}},
    {"NUL and bytes outside CP932 kept", "a\0b\xFD\r\n\x83"s, {"a\0b\xFD"s, "\x83"}},
};

TEST(LineReader, LineEnds) {
    test::TempFolder dir;
    for (const LineEndCase& tc : kLineEndCases) {
        SCOPED_TRACE(tc.what);
        test::write_file(dir.file("t.txt"), tc.bytes);
        EXPECT_EQ(lines_by_next_line(dir.file("t.txt")), tc.lines);
        EXPECT_EQ(lines_by_taken_blocks(dir.file("t.txt")), tc.lines);
    }
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Files of a few MB pass through several buffers: a CR LF split between two
// reads, a line longer than a buffer, many lines of changing length.
TEST(LineReader, LongFilesReadAcrossBuffers) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    std::vector<Case> cases;
    {
        std::string first(kMiB - 1, 'x');  // its CR is the last byte of the first MiB
        cases.push_back({"CR LF across the first MiB", first + "\r\nb\r\n", {first, "b"}});
    }
    {
        std::string first(kMiB - 3, 'x');  // "a\n" first, then the CR at byte MiB - 1
        cases.push_back({"LF file, CR LF across the first MiB", "a\n" + first + "\r\nb\n", {"a", first, "b"}});
    }
    {
        std::string first(kMiB - 1, 'x');
        cases.push_back({"CR as the last byte of the first MiB, then a line", first + "\rb", {first, "b"}});
    }
    {
        std::string huge(3 * kMiB + 17, 'y');
        cases.push_back({"a line longer than several buffers", "a\r\n" + huge + "\r\nz", {"a", huge, "z"}});
        cases.push_back({"the first line is the long one", huge + "\r\nz\r\n", {huge, "z"}});
        cases.push_back({"one long line without an end", huge, {huge}});
    }
    {
        Case varied{"varied line lengths, CR LF and CR", {}, {}};
        unsigned seed = 12345;
        while (varied.bytes.size() < 3 * kMiB) {
            seed = seed * 1103515245u + 12345u;
            std::string line(1 + (seed >> 8) % 5000, static_cast<char>('a' + (seed >> 4) % 26));
            if (seed % 7 == 0) line += "\x83\x7C";
            if (seed % 11 == 0 && !varied.lines.empty()) line += "\nlf";  // the first line end stays a CR
            varied.lines.push_back(line);
            varied.bytes += line + ((seed >> 3) % 2 ? "\r\n" : "\r");
        }
        cases.push_back(varied);
    }
    test::TempFolder dir;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        test::write_file(dir.file("t.txt"), tc.bytes);
        Lines byLine = lines_by_next_line(dir.file("t.txt"));
        ASSERT_EQ(byLine.size(), tc.lines.size());
        EXPECT_TRUE(byLine == tc.lines);
        Lines byTakenBlock = lines_by_taken_blocks(dir.file("t.txt"));
        ASSERT_EQ(byTakenBlock.size(), tc.lines.size());
        EXPECT_TRUE(byTakenBlock == tc.lines);
    }
}

TEST(LineReader, OpenFailuresNameFileAndReason) {
    test::TempFolder dir;
    // Refused before anything is read: a FIFO without a writer would block
    // in open(), a pipe would be drained by a first pass, a device has no end.
    std::vector<test::UnreadablePath> cases = test::unreadable_paths(dir);
#ifdef _WIN32
    const std::string pipe = "\\\\.\\pipe\\tovrik-test-" + std::to_string(::GetCurrentProcessId());
    const HANDLE server = ::CreateNamedPipeW(test::fs_path(pipe).c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1,
                                             4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    cases.push_back({pipe, test::kNotAFile});
#endif
    for (const test::UnreadablePath& tc : cases) {
        SCOPED_TRACE(tc.path);
        try {
            LineReader reader(tc.path);
            ADD_FAILURE() << "opened";
        } catch (const FileError& e) {
            EXPECT_EQ(e.message(), test::cannot_open(tc.path, tc.cause));
        }
    }
#ifdef _WIN32
    ::CloseHandle(server);
#endif
}

// A stream such as standard input is read once, from where it stands: a pipe
// fed by another thread, and a file whose first line was read by someone else.
TEST(LineReader, ReadsAnOpenStream) {
    const std::string bytes = "h,i\r\n" + std::string(3 * kMiB, 'x') + "\r\nlast";
    int ends[2];
    ASSERT_TRUE(test::make_pipe(ends));
    std::thread feeder([&] {
        test::write_to(ends[1], bytes);
        test::close_descriptor(ends[1]);
    });
    {
        LineReader reader(ends[0], "標準入力", 4096);
        std::string_view line;
        ASSERT_TRUE(reader.peek_line(line));
        EXPECT_EQ(line, "h,i");
        ASSERT_TRUE(reader.next_line(line));  // the line peeked at is read again
        EXPECT_EQ(line, "h,i");
        Lines rest;
        while (reader.next_line(line)) rest.emplace_back(line);
        EXPECT_TRUE(rest == (Lines{std::string(3 * kMiB, 'x'), "last"}));
        EXPECT_EQ(reader.file_size(), 0u);  // a pipe's size is not known
    }
    feeder.join();
#ifdef _WIN32
    EXPECT_NE(::_get_osfhandle(ends[0]), -1) << "the reader closed the descriptor it was given";
#else
    EXPECT_NE(::fcntl(ends[0], F_GETFD), -1) << "the reader closed the descriptor it was given";
#endif
    test::close_descriptor(ends[0]);

    test::TempFolder dir;
    test::write_file(dir.file("t.csv"), "skipped\r\na\r\nb\r\n");
    const int fd = test::open_for_reading(dir.file("t.csv"));
    ASSERT_EQ(::lseek(fd, 9, SEEK_SET), 9);
    {
        LineReader reader(fd, "標準入力");
        EXPECT_EQ(reader.file_size(), 6u);  // what is left to read
        std::string_view line;
        ASSERT_TRUE(reader.peek_line(line));
        EXPECT_EQ(line, "a");
        std::vector<char> storage;
        std::string_view block;
        ASSERT_TRUE(reader.take_block(storage, block));  // the peeked line is in the block
        EXPECT_EQ(block, "a\r\nb\r\n");
    }
    test::close_descriptor(fd);
}

// A file whose first 64 KiB are ASCII is looked at further on, at its
// offsets: the lines are then read from where the reader stood. A stream open
// on a file counts from where it stands (what lies before, CP932 here, is no
// part of it).
TEST(LineReader, EncodingIsToldPastAnAsciiStartWithoutMovingTheReader) {
    const std::string rest = std::string(kEncodingSampleBytes + 5, 'a') + "\r\n東京\r\n";
    test::TempFolder dir;
    test::write_file(dir.file("t.csv"), "\x93\x8C\r\n" + rest);
    const int fd = test::open_for_reading(dir.file("t.csv"));
    ASSERT_EQ(::lseek(fd, 4, SEEK_SET), 4);
    {
        LineReader reader(fd, "標準入力", 4096);
        const DetectedEncoding detected = reader.tell_encoding();
        EXPECT_EQ(detected.encoding, Encoding::Utf8);
        EXPECT_TRUE(detected.told);
        Lines lines;
        for (std::string_view line; reader.next_line(line);) lines.emplace_back(line);
        EXPECT_TRUE(lines == (Lines{std::string(kEncodingSampleBytes + 5, 'a'), "東京"}));
    }
    test::close_descriptor(fd);
}

}  // namespace
}  // namespace tovrik
