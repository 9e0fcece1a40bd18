// The system's file calls behind the extraction, where Windows and POSIX
// systems differ: bytes read and written as they are, an output moved over an
// existing file, one file told from another, names that are not ASCII.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "extract/line_reader.h"
#include "extract/output_file.h"
#include "extract/platform/platform_files.h"
#include "extract/text/utf16.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

using Names = std::vector<std::string>;
using Messages = std::vector<RunMessage>;

// C runtimes in text mode turn CR LF into LF, stop at 0x1A and write LF as
// CR LF: none of that may happen to a CSV.
TEST(PlatformFiles, BytesGoInAndOutAsTheyAre) {
    test::TempFolder dir;
    const std::string bytes = "a\r\nb\nc\rd\x1A" "e\r\n\x1A\x1A" + std::string(3, '\0') + test::every_byte() + "\n";
    test::write_file(dir.file("in.csv"), bytes);
    {
        platform::InputFile in = platform::InputFile::open_regular(dir.file("in.csv"));
        EXPECT_EQ(in.size_left(), bytes.size());
        std::string got;
        char buffer[7];
        while (const std::size_t n = in.read(buffer, sizeof buffer)) got.append(buffer, n);
        EXPECT_TRUE(got == bytes);
    }
    OutputFile out(dir.file("out.csv"));
    out.write(bytes);
    out.write(std::string(2 << 20, '\n'));  // a piece large enough to go out at once
    out.commit();
    EXPECT_TRUE(test::read_file(dir.file("out.csv")) == bytes + std::string(2 << 20, '\n'));
}

TEST(PlatformFiles, OutputReplacesAnExistingFileAndLeavesNoTemporaryFile) {
    test::TempFolder dir;
    test::write_file(dir.file("A.csv"), "an older and longer output\r\n");
    OutputFile out(dir.file("A.csv"));
    out.write("new\r\n");
    out.commit();
    EXPECT_EQ(test::read_file(dir.file("A.csv")), "new\r\n");
    EXPECT_EQ(test::folder_entries(dir.path()), Names{"A.csv"});
}

#ifndef _WIN32
// A file made without a name takes the output's own name when it is kept, where
// no file stands there: a program killed from then on leaves the output whole
// under its name, never a temporary file. Where an older output stands, it
// is replaced in one step and its mode stays.
TEST(PlatformFiles, KeptOutputTakesItsNameAtOnceWhereNoFileStands) {
    for (const bool olderThere : {false, true}) {
        SCOPED_TRACE(olderThere ? "an older output stands there" : "no file there");
        test::TempFolder dir;
        const std::string target = dir.file("A.csv");
        if (olderThere) {
            test::write_file(target, "older\r\n");
            ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
        }
        platform::TemporaryFile file(dir.file(".A.csv."), target);
        if (!file.path().empty()) GTEST_SKIP() << "this file system makes no files without a name";
        file.write("new\r\n");
        file.keep();
        if (!olderThere) {
            EXPECT_EQ(test::folder_entries(dir.path()), Names{"A.csv"});
            EXPECT_EQ(test::read_file(target), "new\r\n");
        }
        file.close();
        file.replace_target();
        EXPECT_EQ(test::folder_entries(dir.path()), Names{"A.csv"});
        EXPECT_EQ(test::read_file(target), "new\r\n");
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        if (olderThere) {
            EXPECT_EQ(st.st_mode & 07777, 0600u);
        }
        EXPECT_FALSE(file.remove());  // nothing is left under a temporary name
    }
}
#endif

// Names are UTF-8 inside the program on Windows: a name made with the wrong
// conversion would show up here as another name.
TEST(PlatformFiles, NamesThatAreNotAscii) {
    test::TempFolder dir;
    const std::string csv = "\xE6\xB3\xA8\xE6\x96\x87.csv";  // 注文.csv
    const std::string list = "\xE6\x9D\xB1\xE4\xBA\xAC.lst";  // 東京.lst
    const std::string output = "\xE6\x9D\xB1\xE4\xBA\xAC.csv";  // 東京.csv
    test::write_file(dir.file(csv), "h\r\nx1\r\ny\r\n");
    test::write_file(dir.file(list), "x\r\n");
    test::RecordingObserver observer;
    RunInputs in;
    in.csvFolder = in.listFolder = dir.path();
    in.csvFileName = csv;
    in.listEntries = {{list, true}};
    in.columns = test::all_columns();
    EXPECT_EQ(run_extraction(in, observer), RunOutcome::Done);
    EXPECT_EQ(observer.messages, Messages{test::written(dir.file(output), 1)});
    EXPECT_EQ(test::folder_entries(dir.path()), (Names{output, list, csv}));  // in the order of their bytes
    EXPECT_EQ(test::read_file(dir.file(output)), "h\r\nx1\r\n");
}

// A file larger than 4 GiB, whose sizes and offsets a 32-bit size_t cannot
// hold: its size, a read at an offset past 4 GiB and the encoding told there.
// The file is sparse: its gigabytes of zeros take no disk.
TEST(PlatformFiles, SizesAndOffsetsPastFourGibibytes) {
    const std::uint64_t kFar = (std::uint64_t{4} << 30) + 7;
    const std::string tail = "\xE3\x81\x82,x\r\n";  // あ in UTF-8
    test::TempFolder dir;
    const std::string path = dir.file("far.csv");
    test::write_file(path, "a\r\n");
    std::filesystem::resize_file(test::fs_path(path), kFar);
    {
        std::fstream out(test::fs_path(path), std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(static_cast<std::streamoff>(kFar));
        out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
        ASSERT_TRUE(out.flush()) << "cannot write past 4 GiB";
    }
    platform::InputFile in = platform::InputFile::open_regular(path);
    EXPECT_EQ(in.size_left(), kFar + tail.size());
    char got[16];
    ASSERT_EQ(in.read_at(kFar, got, sizeof got), tail.size());
    EXPECT_EQ(std::string(got, tail.size()), tail);
    EXPECT_EQ(in.read_at(kFar + tail.size(), got, sizeof got), 0u);
    // Told from the first byte above 0x7F at or after the offset given.
    EXPECT_EQ(detect_encoding_from(in, kFar - 3).encoding, Encoding::Utf8);
    char start[3];
    ASSERT_EQ(in.read(start, sizeof start), 3u);  // reading from the start goes on where it was
    EXPECT_EQ(std::string(start, 3), "a\r\n");
}

TEST(PlatformFiles, OneFileToldFromAnother) {
    test::TempFolder dir;
    test::write_file(dir.file("A.csv"), "same bytes");
    test::write_file(dir.file("B.csv"), "same bytes");
    test::make_folder(dir.file("sub"));
    // Every file has its own identity, even where the C runtime gives every file the inode 0.
    EXPECT_FALSE(platform::same_file(dir.file("A.csv"), dir.file("B.csv")));
    EXPECT_TRUE(platform::same_file(dir.file("A.csv"), dir.file("A.csv")));
    EXPECT_TRUE(platform::same_file(dir.file("A.csv"), dir.file("sub/../A.csv")));
    EXPECT_FALSE(platform::same_file(dir.file("A.csv"), dir.file("missing.csv")));
    EXPECT_FALSE(platform::same_file(dir.file("missing.csv"), dir.file("missing.csv")));
#ifdef _WIN32
    EXPECT_TRUE(platform::same_file(dir.file("A.csv"), dir.file("a.CSV")));  // names do not tell cases apart
#endif

    const int fd = test::open_for_reading(dir.file("A.csv"));
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(platform::same_file(fd, dir.file("A.csv")));
    EXPECT_FALSE(platform::same_file(fd, dir.file("B.csv")));
    test::close_descriptor(fd);

    // Two names of one file are one file.
    std::error_code ec;
    std::filesystem::create_hard_link(test::fs_path(dir.file("A.csv")), test::fs_path(dir.file("link.csv")), ec);
    if (ec) {
#ifdef _WIN32
        GTEST_SKIP() << "this file system makes no hard links: " << ec.message();
#else
        FAIL() << "cannot make a hard link: " << ec.message();
#endif
    }
    EXPECT_TRUE(platform::same_file(dir.file("A.csv"), dir.file("link.csv")));
}

TEST(Utf16, ConvertsBothWays) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"ASCII", "C:\\data\\A.csv", u"C:\\data\\A.csv"},
        {"Japanese", "\xE6\xB3\xA8\xE6\x96\x87.csv", u"\u6CE8\u6587.csv"},
        {"outside the basic plane", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a lone surrogate as Windows may give it", "a\xED\xA0\x80z", std::u16string(u"a") + char16_t(0xD800) + u"z"},
        {"empty", "", u""},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        EXPECT_TRUE(utf16_of(tc.utf8) == tc.utf16);
        EXPECT_EQ(utf8_of(tc.utf16), tc.utf8);
    }
    // Bytes that are not UTF-8 (a Shift JIS name, a cut character, an overlong form).
    EXPECT_TRUE(utf16_of("\x92\x8D\x95\xB6") == u"\uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_TRUE(utf16_of("a\xE6\xB3") == u"a\uFFFD\uFFFD");
    EXPECT_TRUE(utf16_of("\xC0\xAF") == u"\uFFFD\uFFFD");
}

}  // namespace
}  // namespace tovrik
