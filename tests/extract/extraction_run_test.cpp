// Whole extraction runs on real files: messages, output names, header,
// selection, projection, line ends, limits, and what a failing file leaves.

#include <gtest/gtest.h>

#include <cstdio>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <utility>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "extract/condition_list.h"
#include "extract/match/reference_selection.h"
#include "extract/extraction_run.h"
#include "extract/line_reader.h"
#include "extract/platform/platform_files.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

using test::all_columns;
using test::columns_of;
using test::crlf_lines;
using test::folder_entries;
using test::read_file;
using test::written;
using Names = std::vector<std::string>;
using Messages = std::vector<RunMessage>;
using Kind = RunMessage::Kind;

const RunMessage kAskForCsv{.kind = Kind::NoCsvChosen};

enum class Link { Symbolic, Hard, SymbolicToFolder };

// Makes name a link to target. Windows lets only some users make symbolic
// links: false there when it refuses; elsewhere a failure fails the test.
bool make_link(Link kind, const std::string& target, const std::string& name) {
    std::error_code ec;
    const std::filesystem::path t = test::fs_path(target), n = test::fs_path(name);
    if (kind == Link::Hard) std::filesystem::create_hard_link(t, n, ec);
    else if (kind == Link::Symbolic) std::filesystem::create_symlink(t, n, ec);
    else std::filesystem::create_directory_symlink(t, n, ec);
#ifndef _WIN32
    if (ec) ADD_FAILURE() << "cannot link " << name << ": " << ec.message();
#endif
    return !ec;
}
const RunMessage kAskForList{.kind = Kind::NoListChosen};

class ExtractionRun : public ::testing::Test {
protected:
    // A run over dir with every named list file chosen, header on, all columns.
    RunInputs inputs(const std::string& csvName, const Names& chosenLists) const {
        RunInputs in;
        in.csvFolder = dir.path();
        in.csvFileName = csvName;
        in.listFolder = dir.path();
        for (const std::string& name : chosenLists) in.listEntries.push_back(ListEntry{name, true});
        in.headerOption = true;
        in.columns = all_columns();
        return in;
    }

    RunOutcome run(const RunInputs& in) {
        observer.messages.clear();
        return run_extraction(in, observer);
    }

    void write(const std::string& name, const std::string& bytes) const { test::write_file(dir.file(name), bytes); }
    std::string read(const std::string& name) const { return read_file(dir.file(name)); }
    Names entries() const { return folder_entries(dir.path()); }

    test::TempFolder dir;
    test::RecordingObserver observer;
};

// ---------------------------------------------------------------- choices

TEST_F(ExtractionRun, NoListChosenAsksForListFile) {
    write("data.csv", crlf_lines({"h", "x"}));
    write("A.lst", crlf_lines({"x"}));
    for (const std::string& csv : {std::string(), std::string("data.csv")}) {
        SCOPED_TRACE("CSV: " + csv);
        RunInputs in = inputs(csv, {});
        in.listEntries = {{"A.lst", false}, {"B.lst", false}};
        EXPECT_EQ(run(in), RunOutcome::Failed);
        EXPECT_EQ(observer.messages, Messages{kAskForList});
        in.listEntries.clear();
        EXPECT_EQ(run(in), RunOutcome::Failed);
        EXPECT_EQ(observer.messages, Messages{kAskForList});
    }
    EXPECT_EQ(entries(), (Names{"A.lst", "data.csv"}));
}

TEST_F(ExtractionRun, ListChosenWithoutCsvAsksForCsvAndTouchesNothing) {
    write("A.lst", crlf_lines({"x"}));
    RunInputs in = inputs("", {});
    // B.lst does not even exist: no file is opened at all.
    in.listEntries = {{"Z.lst", false}, {"B.lst", true}, {"A.lst", true}};
    EXPECT_EQ(run(in), RunOutcome::Failed);
    EXPECT_EQ(observer.messages, Messages{kAskForCsv});
    EXPECT_EQ(entries(), Names{"A.lst"});
}

// ---------------------------------------------------------------- messages

TEST_F(ExtractionRun, StatusTextGivesPathAndCount) {
    std::vector<std::string> csv{"h"};
    for (int i = 0; i < 12; ++i) csv.push_back("x" + std::to_string(i));
    csv.push_back("y");
    write("data.csv", crlf_lines(csv));
    write("A.lst", crlf_lines({"x"}));
    write("B.lst", crlf_lines({"nothing"}));

    EXPECT_EQ(run(inputs("data.csv", {"A.lst", "B.lst"})), RunOutcome::Done);
    EXPECT_EQ(observer.messages, (Messages{written(dir.file("A.csv"), 12), written(dir.file("B.csv"), 0)}));
}

TEST_F(ExtractionRun, FoldersEndingInSlashGetNoSecondSlash) {
    write("data.csv", crlf_lines({"h", "x"}));
    write("A.lst", crlf_lines({"x"}));
    RunInputs in = inputs("data.csv", {"A.lst"});
    in.csvFolder += test::kSeparator;
    in.listFolder += test::kSeparator;
    EXPECT_EQ(run(in), RunOutcome::Done);
    EXPECT_EQ(observer.messages, Messages{written(dir.file("A.csv"), 1)});

#ifdef _WIN32
    EXPECT_EQ(join_path("C:\\data", "A.lst"), "C:\\data\\A.lst");
    EXPECT_EQ(join_path("C:\\data\\", "A.lst"), "C:\\data\\A.lst");
    EXPECT_EQ(join_path("C:\\", "A.lst"), "C:\\A.lst");
#else
    EXPECT_EQ(join_path("/data", "A.lst"), "/data/A.lst");
    EXPECT_EQ(join_path("/data/", "A.lst"), "/data/A.lst");
    EXPECT_EQ(join_path("/", "A.lst"), "/A.lst");
#endif
}

// ---------------------------------------------------------------- output names

TEST_F(ExtractionRun, OutputNameBesideListFile) {
    struct Case {
        const char* what;
        std::string csv;
        std::string list;
        std::string output;
    };
    const Case cases[] = {
        {"other names", "B.csv", "A.lst", "A.csv"},
        {"list and CSV share a name", "A.csv", "A.lst", "A$.csv"},
        {"upper-case extension, same name after it", "A.csv", "A.LST", "A$.csv"},
        {"letter case counts: another file", "a.csv", "A.lst", "A.csv"},
        {"dots in the name", "x.csv", "A.b.lst", "A.b.csv"},
    };
    const std::string csvBytes = crlf_lines({"h", "x1", "y", "x2"});
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
#ifdef _WIN32
        // a.csv and A.csv are one file there (PlatformFiles.OneFileToldFromAnother).
        if (tc.csv == "a.csv") continue;
#endif
        test::TempFolder folder;
        test::write_file(folder.file(tc.csv), csvBytes);
        test::write_file(folder.file(tc.list), crlf_lines({"x"}));
        test::write_file(folder.file(tc.output), "an older output\r\n");  // is replaced
        RunInputs in = inputs(tc.csv, {tc.list});
        in.csvFolder = in.listFolder = folder.path();

        EXPECT_EQ(run(in), RunOutcome::Done);
        EXPECT_EQ(observer.messages, Messages{written(folder.file(tc.output), 2)});
        EXPECT_EQ(read_file(folder.file(tc.output)), crlf_lines({"h", "x1", "x2"}));
        EXPECT_EQ(read_file(folder.file(tc.csv)), csvBytes);
        EXPECT_EQ(folder_entries(folder.path()).size(), 3u);
#ifndef _WIN32
        // The output has the permissions of any new file, not those of a private temporary one.
        struct stat st {};
        ASSERT_EQ(::stat(folder.file(tc.output).c_str(), &st), 0);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
#endif
    }
}

// An output name that is a link to an input: to the CSV, the output takes
// "$" (A$.csv) and the CSV is not written; to the list file, the output
// replaces the link, and what it pointed to is not written.
TEST_F(ExtractionRun, OutputNameThatIsALinkToAnInput) {
    const std::string csvBytes = crlf_lines({"h", "x1", "y"});
    const std::string listBytes = crlf_lines({"x"});
    struct Case {
        const char* what;
        Link link;
        const char* linkedTo;
        const char* output;
    };
    const Case cases[] = {
        {"symbolic link to the CSV", Link::Symbolic, "data.csv", "A$.csv"},
        {"hard link to the CSV", Link::Hard, "data.csv", "A$.csv"},
        {"symbolic link to the list file", Link::Symbolic, "A.lst", "A.csv"},
        {"hard link to the list file", Link::Hard, "A.lst", "A.csv"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        test::TempFolder folder;
        test::write_file(folder.file("data.csv"), csvBytes);
        test::write_file(folder.file("A.lst"), listBytes);
        if (!make_link(tc.link, folder.file(tc.linkedTo), folder.file("A.csv"))) continue;
        RunInputs in = inputs("data.csv", {"A.lst"});
        in.csvFolder = in.listFolder = folder.path();
        observer.messages.clear();

        EXPECT_EQ(run(in), RunOutcome::Done);
        EXPECT_EQ(observer.messages, Messages{written(folder.file(tc.output), 1)});
        EXPECT_EQ(read_file(folder.file(tc.output)), crlf_lines({"h", "x1"}));
        EXPECT_EQ(read_file(folder.file("data.csv")), csvBytes);
        EXPECT_EQ(read_file(folder.file("A.lst")), listBytes);
        if (std::string(tc.linkedTo) == "data.csv") {
            EXPECT_EQ(read_file(folder.file("A.csv")), csvBytes);  // the link still shows the CSV
        }
    }
}

TEST_F(ExtractionRun, CsvNamedThroughAnotherFolderSpellingGetsDollar) {
    const std::string csvBytes = crlf_lines({"h", "x1"});
    write("A.csv", csvBytes);
    write("A.lst", crlf_lines({"x"}));
    if (!make_link(Link::SymbolicToFolder, dir.path(), dir.file("alias")))
        GTEST_SKIP() << "this user may not make symbolic links here";
    RunInputs in = inputs("A.csv", {"A.lst"});
    in.csvFolder = dir.file("alias");

    EXPECT_EQ(run(in), RunOutcome::Done);
    EXPECT_EQ(observer.messages, Messages{written(dir.file("A$.csv"), 1)});
    EXPECT_EQ(read("A.csv"), csvBytes);
}

TEST_F(ExtractionRun, NothingWrittenWhenBothOutputNamesAreTheCsv) {
    const std::string csvBytes = crlf_lines({"h", "x1"});
    write("A.csv", csvBytes);
    write("A.lst", crlf_lines({"x"}));
#ifdef _WIN32
    // Symbolic links need a privilege there; a hard link is another name too.
    ASSERT_TRUE(make_link(Link::Hard, dir.file("A.csv"), dir.file("A$.csv")));
#else
    make_link(Link::Symbolic, dir.file("A.csv"), dir.file("A$.csv"));
#endif

    EXPECT_EQ(run(inputs("A.csv", {"A.lst"})), RunOutcome::Failed);
    EXPECT_EQ(observer.messages, (Messages{{.kind = Kind::OutputIsTheCsv, .path = dir.file("A$.csv")}}));
    EXPECT_EQ(read("A.csv"), csvBytes);
    EXPECT_EQ(entries(), (Names{"A$.csv", "A.csv", "A.lst"}));
}

// ---------------------------------------------------------------- the CSV as a stream

// Read once: the header and, without chosen columns, the names of the
// columns to write come from the stream's first line in the same pass.
TEST_F(ExtractionRun, CsvFromAStreamIsReadOnce) {
    const std::string csv = crlf_lines({"id,item,city", "1,x,tokyo,more", "2,y,osaka", "3,x,nagoya"});
    struct Case {
        const char* what;
        bool header;
        bool columnsFromFirstLine;
        ColumnSelection columns;
        std::string output;
        long count;
    };
    const Case cases[] = {
        {"the columns the first line names", true, true, {}, crlf_lines({"id,item,city", "1,x,tokyo", "3,x,nagoya"}), 2},
        {"named columns, header off", false, true, {}, crlf_lines({"1,x,tokyo", "3,x,nagoya"}), 2},
        {"chosen columns", true, false, columns_of({0, 3}), crlf_lines({"id", "1,more", "3"}), 2},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        write("A.lst", crlf_lines({"x"}));
        test::PipeFeed feed(csv);
        RunInputs in = inputs("", {"A.lst"});
        in.csvFd = feed.read_end();
        in.csvFileName = "標準入力";
        in.headerOption = tc.header;
        in.columnsFromFirstLine = tc.columnsFromFirstLine;
        in.columns = tc.columns;

        EXPECT_EQ(run(in), RunOutcome::Done);
        EXPECT_EQ(observer.messages, Messages{written(dir.file("A.csv"), tc.count)});
        EXPECT_EQ(read("A.csv"), tc.output);
    }
}

// A stream is read once, for every list file chosen.
TEST_F(ExtractionRun, CsvFromAStreamServesEveryListFile) {
    write("A.lst", crlf_lines({"x"}));
    write("B.lst", crlf_lines({"y"}));
    write("C.lst", crlf_lines({"x|1"}));
    test::PipeFeed feed(crlf_lines({"h", "x1", "y2", "x3"}));
    RunInputs in = inputs("", {"A.lst", "B.lst", "C.lst"});
    in.csvFd = feed.read_end();
    in.csvFileName = "標準入力";

    EXPECT_EQ(run(in), RunOutcome::Done);
    EXPECT_EQ(observer.messages, (Messages{written(dir.file("A.csv"), 2), written(dir.file("B.csv"), 1),
                                           written(dir.file("C.csv"), 1)}));
    EXPECT_EQ(read("A.csv"), crlf_lines({"h", "x1", "x3"}));
    EXPECT_EQ(read("B.csv"), crlf_lines({"h", "y2"}));
    EXPECT_EQ(read("C.csv"), crlf_lines({"h", "x1"}));
}

// Standard input redirected from the file the output would replace: as with
// the CSV named by its path, the output goes to "$.csv".
TEST_F(ExtractionRun, CsvStreamFromTheOutputFileGetsDollar) {
    write("A.csv", crlf_lines({"h", "x1", "y1"}));
    write("A.lst", crlf_lines({"x"}));
    const int fd = test::open_for_reading(dir.file("A.csv"));
    ASSERT_GE(fd, 0);
    RunInputs in = inputs("", {"A.lst"});
    in.csvFd = fd;
    in.csvFileName = "標準入力";

    EXPECT_EQ(run(in), RunOutcome::Done);
    test::close_descriptor(fd);
    EXPECT_EQ(observer.messages, Messages{written(dir.file("A$.csv"), 1)});
    EXPECT_EQ(read("A.csv"), crlf_lines({"h", "x1", "y1"}));
    EXPECT_EQ(read("A$.csv"), crlf_lines({"h", "x1"}));
}

// Through a second mount of its folder (bindfs, NFS, SMB) the CSV has
// another identity. A file at the output's name with the CSV's size and
// modification time and its bytes at both ends is taken for the CSV, whether
// it is the CSV or a copy; one that differs in any of them is an old output
// and is replaced.
TEST_F(ExtractionRun, FileHoldingWhatTheCsvHoldsCountsAsTheCsv) {
    std::vector<std::string> lines{"h"};
    for (int i = 0; i < 2000; ++i) lines.push_back("x" + std::to_string(i) + ",some text");
    const std::string csv = crlf_lines(lines);  // longer than the ends compared
    std::string lastByteOther = csv, firstByteOther = csv;
    lastByteOther.back() = 'x';
    firstByteOther.front() = 'H';
    // A time with digits below the second, as file systems keep them.
    const auto writtenAt = std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now()) -
                           std::chrono::hours(1) + std::chrono::microseconds(123456);
    enum class Outcome { Dollar, OutputIsTheCsv, Replaced };
    struct Case {
        const char* what;
        std::string atOutputName;  // A.csv
        std::chrono::nanoseconds later{0};  // A.csv's modification time after the CSV's
        bool asStream = false;
        bool copyAtDollarName = false;  // A$.csv holds the CSV too
        Outcome outcome = Outcome::Dollar;
    };
    const Case cases[] = {
        {"a copy", csv},
        {"a copy, the CSV read as standard input", csv, {}, true},
        // As a file system that keeps whole seconds shows the CSV through another mount.
        {"a copy, its time cut to the second", csv, -std::chrono::microseconds(123456)},
        {"copies at both names", csv, {}, false, true, Outcome::OutputIsTheCsv},
        {"copies at both names, the CSV read as standard input", csv, {}, true, true, Outcome::OutputIsTheCsv},
        {"its last byte differs", lastByteOther, {}, false, false, Outcome::Replaced},
        {"its first byte differs", firstByteOther, {}, false, false, Outcome::Replaced},
        {"one byte longer", csv + "x", {}, false, false, Outcome::Replaced},
        {"written a millisecond later", csv, std::chrono::milliseconds(1), false, false, Outcome::Replaced},
        {"written a millisecond later, the CSV read as standard input", csv, std::chrono::milliseconds(1), true,
         false, Outcome::Replaced},
    };
    const std::string output = crlf_lines({"h", "x7,some text"});
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        test::TempFolder folder;
        const auto put = [&](const char* name, const std::string& bytes, std::chrono::nanoseconds later) {
            test::write_file(folder.file(name), bytes);
            std::filesystem::last_write_time(test::fs_path(folder.file(name)), writtenAt + later);
        };
        put("data.csv", csv, {});
        put("A.csv", tc.atOutputName, tc.later);
        if (tc.copyAtDollarName) put("A$.csv", csv, {});
        // A system that keeps the times it is given only to the second (wine's
        // setting of them) cannot show a millisecond's difference.
        const auto kept = std::filesystem::last_write_time(test::fs_path(folder.file("A.csv"))) -
                          std::filesystem::last_write_time(test::fs_path(folder.file("data.csv")));
        if (tc.later > std::chrono::nanoseconds::zero() && kept != tc.later) {
            std::printf("  (%s: left out, the file system keeps a difference of %lld ns for %lld)\n", tc.what,
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(kept).count()),
                        static_cast<long long>(tc.later.count()));
            continue;
        }
        test::write_file(folder.file("A.lst"), crlf_lines({"x7,"}));
        const Names before = folder_entries(folder.path());
        RunInputs in = inputs("data.csv", {"A.lst"});
        in.csvFolder = in.listFolder = folder.path();
        const int fd = tc.asStream ? test::open_for_reading(folder.file("data.csv")) : -1;
        in.csvFd = fd;
        if (tc.asStream) in.csvFileName = "標準入力";

        const RunOutcome outcome = run(in);
        if (fd >= 0) test::close_descriptor(fd);
        EXPECT_EQ(read_file(folder.file("data.csv")), csv);
        switch (tc.outcome) {
        case Outcome::Dollar:
            EXPECT_EQ(outcome, RunOutcome::Done);
            EXPECT_EQ(observer.messages, Messages{written(folder.file("A$.csv"), 1)});
            EXPECT_EQ(read_file(folder.file("A.csv")), tc.atOutputName);
            EXPECT_EQ(read_file(folder.file("A$.csv")), output);
            break;
        case Outcome::OutputIsTheCsv:
            EXPECT_EQ(outcome, RunOutcome::Failed);
            EXPECT_EQ(observer.messages, (Messages{{.kind = Kind::OutputIsTheCsv, .path = folder.file("A$.csv")}}));
            EXPECT_EQ(read_file(folder.file("A.csv")), tc.atOutputName);
            EXPECT_EQ(read_file(folder.file("A$.csv")), csv);
            EXPECT_EQ(folder_entries(folder.path()), before);
            break;
        case Outcome::Replaced:
            EXPECT_EQ(outcome, RunOutcome::Done);
            EXPECT_EQ(observer.messages, Messages{written(folder.file("A.csv"), 1)});
            EXPECT_EQ(read_file(folder.file("A.csv")), output);
            EXPECT_EQ(folder_entries(folder.path()), before);
            break;
        }
    }
}

#ifndef _WIN32
// An output that replaces a file takes that file's mode (and its owner and
// group, where the program may give them): an output kept private stays so.
TEST_F(ExtractionRun, ReplacedOutputKeepsTheModeOfTheFileItReplaces) {
    struct Case {
        const char* what;
        mode_t mode;
        bool unnamed;  // the temporary file starts without a name (O_TMPFILE)
    };
    const Case cases[] = {
        {"0600", 0600, true},
        {"0640", 0640, true},
        {"0604", 0604, true},
        {"0600, on a file system without unnamed files", 0600, false},
        {"0640, on a file system without unnamed files", 0640, false},
    };
    // Another owner and group than the program's, where it may give them (as root).
    const bool mayGiveOwner = ::geteuid() == 0;
    const uid_t owner = 4321;
    const gid_t group = 4322;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        test::TempFolder folder;
        test::write_file(folder.file("data.csv"), crlf_lines({"h", "x1"}));
        test::write_file(folder.file("A.lst"), crlf_lines({"x"}));
        test::write_file(folder.file("A.csv"), "older\r\n");
        ASSERT_EQ(::chmod(folder.file("A.csv").c_str(), tc.mode), 0);
        if (mayGiveOwner) {
            ASSERT_EQ(::chown(folder.file("A.csv").c_str(), owner, group), 0);
        }
        RunInputs in = inputs("data.csv", {"A.lst"});
        in.csvFolder = in.listFolder = folder.path();
        platform::TemporaryFile::allow_unnamed(tc.unnamed);
        const RunOutcome outcome = run(in);
        platform::TemporaryFile::allow_unnamed(true);

        EXPECT_EQ(outcome, RunOutcome::Done);
        EXPECT_EQ(read_file(folder.file("A.csv")), crlf_lines({"h", "x1"}));
        struct stat st {};
        ASSERT_EQ(::stat(folder.file("A.csv").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, tc.mode);
        if (mayGiveOwner) {
            EXPECT_EQ(st.st_uid, owner);
            EXPECT_EQ(st.st_gid, group);
        }
        EXPECT_EQ(folder_entries(folder.path()), (Names{"A.csv", "A.lst", "data.csv"}));
    }
}
#endif

// ---------------------------------------------------------------- cases of lines

struct LinesCase {
    const char* what;
    std::string list;  // bytes of A.lst
    std::string csv;   // bytes of data.csv
    bool header;
    ColumnSelection columns;
    std::string output;  // bytes of A.csv
    long count;
    // Conditions of a row past S_Max2, rows past S_Max1: not used.
    std::int64_t conditionsNotUsed = 0;
    std::int64_t rowsNotUsed = 0;
};

void check_cases(const std::vector<LinesCase>& cases) {
    for (const LinesCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        test::TempFolder folder;
        test::write_file(folder.file("A.lst"), tc.list);
        test::write_file(folder.file("data.csv"), tc.csv);
        RunInputs in;
        in.csvFolder = in.listFolder = folder.path();
        in.csvFileName = "data.csv";
        in.listEntries = {{"A.lst", true}};
        in.headerOption = tc.header;
        in.columns = tc.columns;
        test::RecordingObserver observer;
        EXPECT_EQ(run_extraction(in, observer), RunOutcome::Done);
        RunMessage message = written(folder.file("A.csv"), tc.count);
        message.conditionsNotUsed = tc.conditionsNotUsed;
        message.rowsNotUsed = tc.rowsNotUsed;
        EXPECT_EQ(observer.messages, Messages{message});
        EXPECT_EQ(read_file(folder.file("A.csv")), tc.output);
        EXPECT_EQ(read_file(folder.file("data.csv")), tc.csv);
        EXPECT_EQ(read_file(folder.file("A.lst")), tc.list);
    }
}

const ColumnSelection kAll = all_columns();

TEST(ExtractionRunLines, HeaderOption) {
    check_cases({
        {"header written projected, not tested, not counted", crlf_lines({"x"}),
         crlf_lines({"id,name,city", "1,x,tokyo", "2,b,osaka", "3,x,nagoya"}), true, columns_of({0, 2}),
         crlf_lines({"id,city", "1,tokyo", "3,nagoya"}), 2},
        {"a header the conditions would select is written once", crlf_lines({"x"}), crlf_lines({"x,h", "x1", "y"}),
         true, kAll, crlf_lines({"x,h", "x1"}), 1},
        {"header only", crlf_lines({"x"}), crlf_lines({"x,h"}), true, kAll, crlf_lines({"x,h"}), 0},
        {"header off: first line tested and counted", crlf_lines({"x"}), crlf_lines({"x,h", "a", "x2"}), false, kAll,
         crlf_lines({"x,h", "x2"}), 2},
        {"header off: first line not selected", crlf_lines({"x"}), crlf_lines({"h", "x2"}), false, kAll,
         crlf_lines({"x2"}), 1},
        {"empty CSV, header on: empty output", crlf_lines({"x"}), "", true, kAll, "", 0},
        {"empty CSV, header off: empty output", crlf_lines({"x"}), "", false, kAll, "", 0},
        {"empty list: header only", "", crlf_lines({"h", "x"}), true, kAll, crlf_lines({"h"}), 0},
        {"comments only: header only", crlf_lines({"'x", "'y"}), crlf_lines({"h", "x"}), true, kAll,
         crlf_lines({"h"}), 0},
        {"comments only, header off: nothing", crlf_lines({"'x"}), crlf_lines({"h", "x"}), false, kAll, "", 0},
        {"empty header line is written as an empty line", crlf_lines({"x"}), crlf_lines({"", "x"}), true, kAll,
         crlf_lines({"", "x"}), 1},
    });
}

// Header off and all columns: the output is exactly the selected lines.
std::vector<LinesCase> selection_cases() {
    auto csv = [](const std::vector<std::string>& lines) { return crlf_lines(lines); };
    return {
        {"all conditions of a row", csv({"ABC|12"}), csv({"xxABCyy12", "ABC", "12", "12,ABC"}), false, kAll,
         csv({"xxABCyy12", "12,ABC"}), 2},
        {"one row of several is enough, written once", csv({"a|b", "c", "a"}), csv({"ab", "c", "a", "d", "cab"}),
         false, kAll, csv({"ab", "c", "a", "cab"}), 4},
        {"letter case counts", csv({"abc"}), csv({"ABC", "xabcx"}), false, kAll, csv({"xabcx"}), 1},
        {"found anywhere, across columns", csv({"12", "b,c"}), csv({"a,b,512", "a,b,c", "a,b", "c"}), false, kAll,
         csv({"a,b,512", "a,b,c"}), 2},
        {"empty row selects every line that is not empty", csv({""}), csv({"a", "", "b", " "}), false, kAll,
         csv({"a", "b", " "}), 3},
        {"bar alone: empty conditions only", csv({"|"}), csv({"a", ""}), false, kAll, csv({"a"}), 1},
        {"trailing bar: decided by the other conditions", csv({"a|"}), csv({"a", "b", ""}), false, kAll, csv({"a"}),
         1},
        {"empty lines never selected", csv({"", "|"}), "\r\n\r\nx\r\n\r\n", false, kAll, csv({"x"}), 1},
        {"comment lines select nothing; a space before the apostrophe makes a row", csv({"'a", " 'b"}),
         csv({"'a", "a", " 'b", "'b"}), false, kAll, csv({" 'b"}), 1},
        {"A is not the second byte of katakana A", csv({"A"}), csv({"\x83\x41", "\x83\x41" "A", "\x83\x83\x41"}),
         false, kAll, csv({"\x83\x41" "A", "\x83\x83\x41"}), 2},  // 83 83 is one character, 41 another
        {"backslash is not the second byte of so or hyo", csv({"\\"}), csv({"\x83\x5C", "\x95\x5C", "C:\\x"}), false,
         kAll, csv({"C:\\x"}), 1},
        {"katakana A is not found across characters", csv({"\x83\x41"}), csv({"\x83\x83\x41", "\x83\x83\x83\x41"}),
         false, kAll, csv({"\x83\x83\x83\x41"}), 1},
        {"10 conditions used, the 11th dropped", csv({"a|b|c|d|e|f|g|h|i|j|zz"}), csv({"abcdefghij", "abcdefghi"}),
         false, kAll, csv({"abcdefghij"}), 1, 1},
        {"the 10th condition still counts", csv({"a|b|c|d|e|f|g|h|i|Q"}), csv({"abcdefghi", "abcdefghiQ"}), false,
         kAll, csv({"abcdefghiQ"}), 1},
        {"list file with LF line ends", "x|1\ny\n", csv({"x1", "x", "y"}), false, kAll, csv({"x1", "y"}), 2},
        {"a condition named twice in a row", csv({"a|a"}), csv({"a", "b"}), false, kAll, csv({"a"}), 1},
        {"rows sharing a condition", csv({"a|b", "a|c"}), csv({"ac", "a", "bc", "ab"}), false, kAll,
         csv({"ac", "ab"}), 2},
        // A list file whose lines end in CR LF can hold a lone LF in a condition.
        {"condition holding a lone LF", "'c\r\na\nb\r\n", "h\r\nxa\nby\r\nab\r\n", false, kAll,
         csv({"xa\nby"}), 1},
        // And one whose lines end in LF a lone CR.
        {"condition holding a lone CR", "'c\na\rb\n", "h\na\rb\nab\na\r\nb\n", false, kAll, csv({"a\rb"}), 1},
        {"a condition never matches across a line end", "'c\na\rq\n", "xa\rqy\r", false, kAll, "", 0},
    };
}

TEST(ExtractionRunLines, Selection) { check_cases(selection_cases()); }

// The plain reading of the condition table (one row, one condition after the
// other) picks the same lines as a run.
TEST(ExtractionRunLines, PlainReadingSelectsTheSameLines) {
    for (const LinesCase& tc : selection_cases()) {
        SCOPED_TRACE(tc.what);
        test::TempFolder folder;
        test::write_file(folder.file("A.lst"), tc.list);
        test::write_file(folder.file("data.csv"), tc.csv);
        auto table = std::make_unique<ConditionList>();
        read_condition_list(folder.file("A.lst"), *table);
        LineReader reader(folder.file("data.csv"));
        std::string chosen;
        std::string_view line;
        while (reader.next_line(line))
            if (reference_selects(*table, line)) chosen += std::string(line) + "\r\n";
        EXPECT_EQ(chosen, tc.output);
    }
}

TEST(ExtractionRunLines, AtMost300RowsCommentsNotCounted) {
    std::vector<std::string> list;
    for (int i = 1; i <= 310; ++i) {
        if (i % 2 == 0) list.push_back("'comment [" + std::to_string(i) + "]");
        char row[16];
        std::snprintf(row, sizeof row, "[%03d]", i);
        list.push_back(row);
    }
    check_cases({{"rows 301 and on select nothing", crlf_lines(list),
                  crlf_lines({"h", "[001]", "[150]", "[300]", "[301]", "[310]", "[999]"}), true, kAll,
                  crlf_lines({"h", "[001]", "[150]", "[300]"}), 3, 0, 10}});
}

TEST(ExtractionRunLines, Projection) {
    check_cases({
        {"chosen columns", crlf_lines({""}), crlf_lines({"a,b,c", "a,,c", "a,b,", "abc"}), false,
         columns_of({0, 2}), crlf_lines({"a,c", "a,c", "a,", "abc"}), 4},
        {"empty projections are written and counted", crlf_lines({""}), crlf_lines({"h", "a,b", "c", "d,e"}), true,
         columns_of({1}), crlf_lines({"", "b", "", "e"}), 3},
        {"no column chosen", crlf_lines({""}), crlf_lines({"h,i", "a,b", "c"}), true, columns_of({}),
         crlf_lines({"", "", ""}), 2},
        {"quotes do not protect commas", crlf_lines({"x"}), crlf_lines({"\"x,1\",2"}), false, columns_of({1, 2}),
         crlf_lines({"1\",2"}), 1},
    });
}

TEST(ExtractionRunLines, LineEndsAndBytes) {
    check_cases({
        {"LF CSV written with CR LF", crlf_lines({""}), "a\nb\n", false, kAll, crlf_lines({"a", "b"}), 2},
        {"CR CSV written with CR LF", crlf_lines({""}), "a\rb\r", false, kAll, crlf_lines({"a", "b"}), 2},
        {"last line without a line end", crlf_lines({""}), "h\r\na\r\nb", true, kAll, crlf_lines({"h", "a", "b"}), 2},
        {"lone LF kept inside a line", crlf_lines({"c"}), "a\r\nb\nc\r\n", false, kAll, crlf_lines({"b\nc"}), 1},
        {"LF file: CR before LF dropped, lone CR kept", crlf_lines({""}), "a\nb\r\nc\rd\n", false, kAll,
         crlf_lines({"a", "b", "c\rd"}), 3},
        // A CR that ends an LF file is what is left of a CR LF.
        {"LF file: CR at the end of the CSV dropped", crlf_lines({"b"}), "h\nab\nxb\r", true, kAll,
         crlf_lines({"h", "ab", "xb"}), 2},
        {"LF file: CR at the end of the list dropped", "zzz\nabc\r", crlf_lines({"abc"}), false, kAll,
         crlf_lines({"abc"}), 1},
        {"bytes that are not CP932 kept as they are", crlf_lines({"x"}),
         crlf_lines({"h\xFF", std::string("x\x80\xA0\xFD\xFE\xFF,\0,\x83", 10), "y"}), true, kAll,
         crlf_lines({"h\xFF", std::string("x\x80\xA0\xFD\xFE\xFF,\0,\x83", 10)}), 1},
        {"lone lead byte before a comma is its own field", crlf_lines({"x"}), crlf_lines({"x\x83,\x83\x7C,z"}), false,
         columns_of({0, 1}), crlf_lines({"x\x83,\x83\x7C"}), 1},
    });
}

TEST(ExtractionRunLines, FixtureWithPoInListAndCsv) {
    // ポンプ|東京 and プ|ポート: the second byte of ポ is not a bar.
    check_cases({{"po fixture", test::fixture_bytes("po.lst"), test::fixture_bytes("po.csv"), true,
                  columns_of({0, 2}),
                  "\x95\x69\x96\xBC,\x94\xF5\x8D\x6C\r\n"                  // 品名,備考
                  "\x83\x7C\x83\x93\x83\x76,\x93\x8C\x8B\x9E\r\n"          // ポンプ,東京
                  "\x83\x7C\x81\x5B\x83\x67,\x83\x76\r\n",                 // ポート,プ
                  2}});
}

TEST(ExtractionRunLines, FixtureLineOf45Fields) {
    std::string header, v, tail43;
    for (int i = 0; i < 44; ++i) {
        header += "\x97\xF1" + std::to_string(i) + ",";  // 列i
        v += "v" + std::to_string(i) + ",";
    }
    check_cases({
        {"all columns: 44 fields, each with its comma", test::fixture_bytes("wide45.lst"),
         test::fixture_bytes("wide45.csv"), true, kAll, header + "\r\n" + v + "\r\n", 1},
        {"column 43 only", test::fixture_bytes("wide45.lst"), test::fixture_bytes("wide45.csv"), true,
         columns_of({43}), "\x97\xF1" "43,\r\nv43,\r\n", 1},
        {"no column: empty lines", test::fixture_bytes("wide45.lst"), test::fixture_bytes("wide45.csv"), true,
         columns_of({}), "\r\n\r\n", 1},
    });
}

// The temporary file beside the output must fit wherever the output's own name fits.
TEST_F(ExtractionRun, LongestNamesStillGetTheirOutput) {
    write("data.csv", crlf_lines({"h", "x1"}));
    for (std::size_t length : {240u, 248u, 255u}) {  // bytes of the list file's name; 255 is the most a name may have
        std::string stem(length - 4, 'n');
        SCOPED_TRACE(length);
        write(stem + ".lst", crlf_lines({"x"}));
        EXPECT_EQ(run(inputs("data.csv", {stem + ".lst"})), RunOutcome::Done);
        EXPECT_EQ(observer.messages, Messages{written(dir.file(stem + ".csv"), 1)});
        EXPECT_EQ(read(stem + ".csv"), crlf_lines({"h", "x1"}));
    }
    EXPECT_EQ(entries().size(), 7u);  // no temporary file left
}

#ifndef _WIN32
// An output path that fits PATH_MAX gets its output although its temporary
// name would not fit there: names are taken in the folder's descriptor.
TEST_F(ExtractionRun, OutputPathsNearTheLimitStillGetTheirOutput) {
    write("data.csv", crlf_lines({"h", "x1"}));
    for (std::size_t length : {4088u, 4095u}) {  // bytes of the output's path; PATH_MAX counts its end too
        SCOPED_TRACE(length);
        test::TempFolder deep;
        const std::string folder = test::deep_folder(deep, length - 6);
        test::write_file(folder + "/A.lst", crlf_lines({"x"}));
        RunInputs in = inputs("data.csv", {"A.lst"});
        in.listFolder = folder;
        EXPECT_EQ(run(in), RunOutcome::Done);
        EXPECT_EQ(observer.messages, Messages{written(folder + "/A.csv", 1)});
        EXPECT_EQ(read_file(folder + "/A.csv"), crlf_lines({"h", "x1"}));
        EXPECT_EQ(folder_entries(folder), (Names{"A.csv", "A.lst"}));
    }
}
#endif

// ---------------------------------------------------------------- several list files

TEST_F(ExtractionRun, EachListFileGetsItsOwnOutputInListOrder) {
    write("data.csv", crlf_lines({"h", "x1", "q1", "y1", "z1", "x2"}));
    write("A.lst", crlf_lines({"x", "q", "'c", "w"}));
    write("B.lst", crlf_lines({"y"}));
    write("C.lst", crlf_lines({"z"}));
    RunInputs in = inputs("data.csv", {});
    in.listEntries = {{"B.lst", true}, {"C.lst", false}, {"A.lst", true}};

    EXPECT_EQ(run(in), RunOutcome::Done);
    EXPECT_EQ(observer.messages, (Messages{written(dir.file("B.csv"), 1), written(dir.file("A.csv"), 3)}));
    EXPECT_EQ(read("A.csv"), crlf_lines({"h", "x1", "q1", "x2"}));
    EXPECT_EQ(read("B.csv"), crlf_lines({"h", "y1"}));  // A's rows are not left over
    EXPECT_FALSE(test::exists(dir.file("C.csv")));
}

// A CSV of several MB passes through many buffers; the lines chosen and their
// order must be exactly those of a line-by-line reading.
TEST_F(ExtractionRun, LargeCsvStreamed) {
    std::string csv = "no,item,city\r\n";
    std::string expected = "no,city\r\n";
    long count = 0;
    const char* items[] = {"\x83\x7C\x83\x93\x83\x76",  // ポンプ
                           "\x83\x7B\x81\x5B\x83\x67",  // ボート
                           "\x83\x93\x83\x76",          // ンプ
                           "\x83\x5C\x83\x74\x83\x40"}; // ソファ
    for (int i = 0; csv.size() < 5 * (std::size_t{1} << 20); ++i) {
        std::string item = items[i % 4];
        std::string city = i % 3 == 0 ? "tokyo" : "osaka";
        if (i == 5004) item += std::string(1500000, 'L');  // a line longer than a buffer
        std::string line = std::to_string(i) + "," + item + "," + city;
        csv += line + "\r\n";
        if ((i % 4 == 0 && city == "tokyo") || i % 4 == 3) {
            expected += std::to_string(i) + "," + city + "\r\n";
            ++count;
        }
    }
    write("data.csv", csv);
    write("A.lst", crlf_lines({"\x83\x7C\x83\x93\x83\x76|tokyo", "\x83\x5C"}));
    RunInputs in = inputs("data.csv", {"A.lst"});
    in.columns = columns_of({0, 2});

    EXPECT_EQ(run(in), RunOutcome::Done);
    EXPECT_EQ(observer.messages, Messages{written(dir.file("A.csv"), count)});
    std::string output = read("A.csv");
    EXPECT_EQ(output.size(), expected.size());
    EXPECT_TRUE(output == expected);
}

// ---------------------------------------------------------------- failures

// A failed output leaves no temporary file: the folder holds exactly what it held.

TEST_F(ExtractionRun, MissingListStopsTheRunEarlierOutputsStay) {
    write("data.csv", crlf_lines({"h", "x1", "y1"}));
    write("A.lst", crlf_lines({"x"}));
    write("C.lst", crlf_lines({"y"}));
    write("C.csv", "older\r\n");

    EXPECT_EQ(run(inputs("data.csv", {"A.lst", "B.lst", "C.lst"})), RunOutcome::Failed);
    EXPECT_EQ(observer.messages,
              (Messages{written(dir.file("A.csv"), 1), test::cannot_open(dir.file("B.lst"), test::file_not_found())}));
    EXPECT_EQ(read("A.csv"), crlf_lines({"h", "x1"}));
    EXPECT_EQ(read("C.csv"), "older\r\n");
    EXPECT_EQ(entries(), (Names{"A.csv", "A.lst", "C.csv", "C.lst", "data.csv"}));
}

TEST_F(ExtractionRun, FileThatCannotBeOpenedOrReadLeavesOutputUntouched) {
    struct Case {
        const char* what;
        void (*prepare)(const test::TempFolder&);
        Kind kind;
        const char* file;  // the file the message names
        ErrorCause cause;
    };
    const Case cases[] = {
        {"CSV missing", [](const test::TempFolder& d) { test::remove_file(d.file("data.csv")); },
         Kind::CannotOpen, "data.csv", test::file_not_found()},
        {"CSV is a folder",
         [](const test::TempFolder& d) {
             test::remove_file(d.file("data.csv"));
             test::make_folder(d.file("data.csv"));
         },
         Kind::CannotOpen, "data.csv", test::is_a_folder()},
        {"list is a folder",
         [](const test::TempFolder& d) {
             test::remove_file(d.file("A.lst"));
             test::make_folder(d.file("A.lst"));
         },
         Kind::CannotOpen, "A.lst", test::is_a_folder()},
#ifndef _WIN32  // no /proc, FIFOs or device files there: see FileUsedByAnotherProgram
        // Reading a process's memory at address 0 fails with EIO, even for root.
        {"CSV cannot be read",
         [](const test::TempFolder& d) {
             ::unlink(d.file("data.csv").c_str());
             ASSERT_EQ(::symlink("/proc/self/mem", d.file("data.csv").c_str()), 0);
         },
         Kind::CannotRead, "data.csv", ErrorCause::system(EIO)},
        {"list cannot be read",
         [](const test::TempFolder& d) {
             ::unlink(d.file("A.lst").c_str());
             ASSERT_EQ(::symlink("/proc/self/mem", d.file("A.lst").c_str()), 0);
         },
         Kind::CannotRead, "A.lst", ErrorCause::system(EIO)},
        // Refused at once: a FIFO without a writer would block in open(), one
        // with a writer would be drained by the first pass; a device has no end.
        {"CSV is a FIFO",
         [](const test::TempFolder& d) {
             ::unlink(d.file("data.csv").c_str());
             ASSERT_EQ(::mkfifo(d.file("data.csv").c_str(), 0644), 0);
         },
         Kind::CannotOpen, "data.csv", test::kNotAFile},
        {"list is a FIFO",
         [](const test::TempFolder& d) {
             ::unlink(d.file("A.lst").c_str());
             ASSERT_EQ(::mkfifo(d.file("A.lst").c_str(), 0644), 0);
         },
         Kind::CannotOpen, "A.lst", test::kNotAFile},
        {"CSV is a device",
         [](const test::TempFolder& d) {
             ::unlink(d.file("data.csv").c_str());
             ASSERT_EQ(::symlink("/dev/zero", d.file("data.csv").c_str()), 0);
         },
         Kind::CannotOpen, "data.csv", test::kNotAFile},
#endif
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        test::TempFolder folder;
        test::write_file(folder.file("data.csv"), crlf_lines({"h", "x1"}));
        test::write_file(folder.file("A.lst"), crlf_lines({"x"}));
        test::write_file(folder.file("A.csv"), "older\r\n");
        tc.prepare(folder);
        Names before = folder_entries(folder.path());
        RunInputs in = inputs("data.csv", {"A.lst"});
        in.csvFolder = in.listFolder = folder.path();

        EXPECT_EQ(run(in), RunOutcome::Failed);
        const RunMessage failed{.kind = tc.kind, .path = folder.file(tc.file), .cause = tc.cause};
        EXPECT_EQ(observer.messages, Messages{failed});
        EXPECT_EQ(read_file(folder.file("A.csv")), "older\r\n");
        EXPECT_EQ(folder_entries(folder.path()), before);
    }
}

// "h,x1" and "x2" in UTF-16 (little-endian after FF FE, big-endian after FE
// FF): read as bytes, its "x" would still be found.
std::string utf16_csv(bool littleEndian) {
    std::string csv = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : std::string("h,x1\r\nx2\r\n")) csv += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
    return csv;
}

// A UTF-16 CSV is refused as a UTF-16 list file is, by its path or from a
// stream: the run fails naming it, before any output is begun.
TEST_F(ExtractionRun, Utf16CsvIsRefusedWhereverItIsReadFrom) {
    struct Case {
        const char* what;
        bool littleEndian;
        bool stream;
    };
    const Case cases[] = {{"FF FE, by its path", true, false},
                          {"FE FF, by its path", false, false},
                          {"FF FE, from a stream, columns from its first line", true, true}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        test::TempFolder folder;
        test::write_file(folder.file("data.csv"), utf16_csv(tc.littleEndian));
        test::write_file(folder.file("A.lst"), crlf_lines({"x"}));
        test::write_file(folder.file("B.lst"), crlf_lines({"h"}));
        test::write_file(folder.file("A.csv"), "older\r\n");
        const Names before = folder_entries(folder.path());
        RunInputs in = inputs("data.csv", {"A.lst", "B.lst"});
        in.csvFolder = in.listFolder = folder.path();
        std::optional<test::PipeFeed> feed;
        if (tc.stream) {
            feed.emplace(utf16_csv(tc.littleEndian));
            in.csvFd = feed->read_end();
            in.csvFileName = "標準入力";
            in.columnsFromFirstLine = true;
        }

        EXPECT_EQ(run(in), RunOutcome::Failed);
        const std::string csvPath = tc.stream ? "標準入力" : folder.file("data.csv");
        EXPECT_EQ(observer.messages, (Messages{{.kind = Kind::FileIsUtf16, .path = csvPath}}));
        EXPECT_EQ(read_file(folder.file("A.csv")), "older\r\n");
        EXPECT_EQ(folder_entries(folder.path()), before);
    }
}

// The CSV changes as soon as the pass has opened it. Lines read from a file
// that shrinks, grows or is rewritten may be in neither its old nor its new
// content: the run fails naming it, the old output stays. On Windows the CSV
// is open without sharing it for writing: the change is refused and the run
// reads the file as it was.
TEST_F(ExtractionRun, CsvChangedDuringTheRunFails) {
    enum class Change { Shrinks, Grows, Rewritten, RewrittenTimePutBack };
    struct Case {
        const char* what;
        Change change;
        bool asStream;  // standard input redirected from the file
    };
    const Case cases[] = {
        {"cut short inside a line", Change::Shrinks, false},
        {"grows", Change::Grows, false},
        {"rewritten to the same size", Change::Rewritten, false},
        // As a program that keeps a file's modification time does (touch -d): its time of change still moves.
        {"rewritten to the same size, its modification time put back", Change::RewrittenTimePutBack, false},
        {"cut short, read as standard input", Change::Shrinks, true},
    };
    std::vector<std::string> lines{"h"};
    for (int i = 0; i < 3000; ++i) lines.push_back("x" + std::to_string(i) + ",\x94\x5C");  // 能
    const std::string csv = crlf_lines(lines);
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        test::TempFolder folder;
        const std::string csvPath = folder.file("data.csv");
        test::write_file(csvPath, csv);
        // Written long ago, as CSVs are: a rewrite shows in the time of change.
        const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        std::filesystem::last_write_time(test::fs_path(csvPath), longAgo);
#ifndef _WIN32
        struct stat atStart {};
        ASSERT_EQ(::stat(csvPath.c_str(), &atStart), 0);
#endif
        test::write_file(folder.file("A.lst"), crlf_lines({"x"}));
        test::write_file(folder.file("A.csv"), "older\r\n");
        const Names before = folder_entries(folder.path());

        struct ChangingObserver : test::RecordingObserver {
            std::function<void()> change;
            void progress(const RunProgress&) override {
                if (change) std::exchange(change, {})();
            }
        } changing;
        bool changed = false;
        changing.change = [&] {
            std::error_code ec;
            if (tc.change == Change::Shrinks) {
                std::filesystem::resize_file(test::fs_path(csvPath), csv.size() / 2 + 1, ec);
                changed = !ec;
                return;
            }
            std::fstream file(test::fs_path(csvPath), std::ios::in | std::ios::out | std::ios::binary);
            if (tc.change == Change::Grows) file.seekp(0, std::ios::end);
            file << "y,\x94\x5C\r\n";
            file.flush();
            changed = file.good();
            if (!changed || tc.change != Change::RewrittenTimePutBack) return;
            file.close();
#ifndef _WIN32
            // Put back until the clock has moved on from the time of change it had: on a
            // coarse clock the rewrite may have come within the same tick as the open.
            struct stat now {};
            do {
                std::filesystem::last_write_time(test::fs_path(csvPath), longAgo, ec);
            } while (!ec && ::stat(csvPath.c_str(), &now) == 0 && now.st_ctim.tv_sec == atStart.st_ctim.tv_sec &&
                     now.st_ctim.tv_nsec == atStart.st_ctim.tv_nsec);
#else
            std::filesystem::last_write_time(test::fs_path(csvPath), longAgo, ec);
#endif
            changed = !ec;
        };
        RunInputs in = inputs("data.csv", {"A.lst"});
        in.csvFolder = in.listFolder = folder.path();
        const int fd = tc.asStream ? test::open_for_reading(csvPath) : -1;
        in.csvFd = fd;
        const RunOutcome outcome = run_extraction(in, changing);
        if (fd >= 0) test::close_descriptor(fd);

#ifdef _WIN32
        EXPECT_EQ(changed, tc.asStream) << "the change was refused while the file was read";
        if (!tc.asStream) {
            EXPECT_EQ(outcome, RunOutcome::Done);
            EXPECT_TRUE(read_file(folder.file("A.csv")) == csv);
            continue;
        }
#else
        ASSERT_TRUE(changed);
#endif
        EXPECT_EQ(outcome, RunOutcome::Failed);
        const std::string named = tc.asStream ? in.csvFileName : csvPath;  // a stream by the name it was given
        EXPECT_EQ(changing.messages, Messages{test::cannot_read(named, {.kind = ErrorCause::Kind::Changed})});
        EXPECT_EQ(read_file(folder.file("A.csv")), "older\r\n");
        EXPECT_EQ(folder_entries(folder.path()), before);
    }
}

TEST_F(ExtractionRun, OutputNameTakenByAFolder) {
    write("data.csv", crlf_lines({"h", "x1"}));
    write("A.lst", crlf_lines({"x"}));
    test::make_folder(dir.file("A.csv"));
    write("A.csv/inside", "kept");

    EXPECT_EQ(run(inputs("data.csv", {"A.lst"})), RunOutcome::Failed);
    ASSERT_EQ(observer.messages.size(), 1u);
    EXPECT_EQ(observer.last().kind, Kind::CannotCreate);
    EXPECT_EQ(observer.last().path, dir.file("A.csv"));
    EXPECT_EQ(read_file(dir.file("A.csv/inside")), "kept");
    EXPECT_EQ(entries(), (Names{"A.csv", "A.lst", "data.csv"}));
}

TEST_F(ExtractionRun, FolderThatCannotBeWrittenTo) {
    test::make_folder(dir.file("lists"));
    write("data.csv", crlf_lines({"h", "x1"}));
    write("lists/A.lst", crlf_lines({"x"}));
    write("lists/A.csv", "older\r\n");
    test::ImmutableFolder locked(dir.file("lists"));
    if (!locked.ok()) GTEST_SKIP() << "this file system cannot make a folder unwritable for root";
    RunInputs in = inputs("data.csv", {"A.lst"});
    in.listFolder = dir.file("lists");

    EXPECT_EQ(run(in), RunOutcome::Failed);
    ASSERT_EQ(observer.messages.size(), 1u);
    EXPECT_EQ(observer.last().kind, Kind::CannotCreate);
    EXPECT_EQ(observer.last().path, dir.file("lists/A.csv"));
    EXPECT_EQ(read("lists/A.csv"), "older\r\n");
    EXPECT_EQ(folder_entries(dir.file("lists")), (Names{"A.csv", "A.lst"}));
}

#ifdef _WIN32
// Another program holds the file open without sharing it (Excel does so with
// the CSVs it has open).
TEST_F(ExtractionRun, FileUsedByAnotherProgram) {
    for (const char* name : {"data.csv", "A.lst"}) {
        SCOPED_TRACE(name);
        test::TempFolder folder;
        test::write_file(folder.file("data.csv"), crlf_lines({"h", "x1"}));
        test::write_file(folder.file("A.lst"), crlf_lines({"x"}));
        test::write_file(folder.file("A.csv"), "older\r\n");
        const HANDLE held = ::CreateFileW(test::fs_path(folder.file(name)).c_str(), GENERIC_READ, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        RunInputs in = inputs("data.csv", {"A.lst"});
        in.csvFolder = in.listFolder = folder.path();
        EXPECT_EQ(run(in), RunOutcome::Failed);
        ::CloseHandle(held);
        EXPECT_EQ(observer.messages,
                  Messages{test::cannot_open(folder.file(name), ErrorCause::system(ERROR_SHARING_VIOLATION))});
        EXPECT_EQ(read_file(folder.file("A.csv")), "older\r\n");
        EXPECT_EQ(folder_entries(folder.path()), (Names{"A.csv", "A.lst", "data.csv"}));
    }
}

// An output that another program holds open (Excel showing the last one)
// cannot be replaced, in whatever share mode it is held: the run says the file
// is in use, which tells the user to close it, and the old output stays. A
// folder of the output's name, which no program holds, is refused as before.
TEST_F(ExtractionRun, OutputHeldOpenIsInUseAndStays) {
    struct Case {
        const char* what;
        DWORD share;
        bool folder;
        DWORD reason;
    };
    const Case cases[] = {
        {"shared with nobody", 0, false, ERROR_SHARING_VIOLATION},
        {"shared for reading", FILE_SHARE_READ, false, ERROR_SHARING_VIOLATION},
        {"shared for reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE, false, ERROR_SHARING_VIOLATION},
        {"shared for reading, writing and deleting", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false,
         ERROR_SHARING_VIOLATION},
        {"not held, a folder", 0, true, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        test::write_file(folder.file("data.csv"), crlf_lines({"h", "x1"}));
        test::write_file(folder.file("A.lst"), crlf_lines({"x"}));
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.folder) {
            std::filesystem::create_directory(test::fs_path(folder.file("A.csv")));
        } else {
            test::write_file(folder.file("A.csv"), "older\r\n");
            held = ::CreateFileW(test::fs_path(folder.file("A.csv")).c_str(), GENERIC_READ | GENERIC_WRITE, c.share,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        RunInputs in = inputs("data.csv", {"A.lst"});
        in.csvFolder = in.listFolder = folder.path();
        EXPECT_EQ(run(in), RunOutcome::Failed);
        if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
        const RunMessage refused{.kind = Kind::CannotCreate, .path = folder.file("A.csv"), .cause = ErrorCause::system(c.reason)};
        EXPECT_EQ(observer.messages, Messages{refused});
        if (!c.folder) {
            EXPECT_EQ(read_file(folder.file("A.csv")), "older\r\n");
        }
        EXPECT_EQ(folder_entries(folder.path()), (Names{"A.csv", "A.lst", "data.csv"}));
    }
}

// A program that holds the CSV open for writing but shares it for reading and
// writing (an editor showing it, say) does not stop the run: the CSV is read
// shared for writing too, and checked at its end.
TEST_F(ExtractionRun, CsvHeldOpenForWritingIsReadAnyway) {
    write("data.csv", crlf_lines({"h", "x1"}));
    write("A.lst", crlf_lines({"x"}));
    const HANDLE held = ::CreateFileW(test::fs_path(dir.file("data.csv")).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(run(inputs("data.csv", {"A.lst"})), RunOutcome::Done);
    ::CloseHandle(held);
    EXPECT_EQ(read("A.csv"), crlf_lines({"h", "x1"}));
}
#else
// Lowers this process's file size limit for the length of a test, so that
// writing fails the way it does on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lower = old_;
        lower.rlim_cur = bytes;
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(ExtractionRun, WriteFailureLeavesExistingOutputAndNoTemporaryFile) {
    struct Case {
        const char* what;
        int lines;
    };
    const Case cases[] = {
        {"output of under a MB: fails as it is completed", 20000},
        {"output of several MB: fails while lines are still selected", 150000},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        test::TempFolder folder;
        std::vector<std::string> csv{"h"};
        for (int i = 0; i < tc.lines; ++i) csv.push_back("x," + std::to_string(i) + ",some text to make it longer");
        test::write_file(folder.file("data.csv"), crlf_lines(csv));
        test::write_file(folder.file("A.lst"), crlf_lines({"x"}));
        test::write_file(folder.file("B.lst"), crlf_lines({"x"}));
        test::write_file(folder.file("A.csv"), "older\r\n");
        RunInputs in = inputs("data.csv", {"A.lst", "B.lst"});
        in.csvFolder = in.listFolder = folder.path();
        RunOutcome outcome;
        {
            FileSizeLimit limit(64 * 1024);
            outcome = run(in);
        }
        EXPECT_EQ(outcome, RunOutcome::Failed);
        const RunMessage tooBig{.kind = Kind::CannotWrite, .path = folder.file("A.csv"), .cause = ErrorCause::system(EFBIG)};
        EXPECT_EQ(observer.messages, Messages{tooBig});
        EXPECT_EQ(read_file(folder.file("A.csv")), "older\r\n");
        EXPECT_EQ(folder_entries(folder.path()), (Names{"A.csv", "A.lst", "B.lst", "data.csv"}));
    }
}

#endif

}  // namespace
}  // namespace tovrik
