// The pass over the CSV on worker threads: a worker that cannot start leaves
// its work to the others, and the result does not depend on how the CSV is
// cut into blocks or how many workers share them.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "extract/extraction_run.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

using test::crlf_lines;
using test::folder_entries;
using test::read_file;
using test::written;
using Names = std::vector<std::string>;

RunInputs inputs_in(const test::TempFolder& dir) {
    RunInputs in;
    in.csvFolder = in.listFolder = dir.path();
    in.csvFileName = "data.csv";
    in.listEntries = {{"A.lst", true}};
    in.columns = test::all_columns();
    return in;
}

// Starts threads as std::thread does, until the system has no threads left:
// from the given start on, every start fails.
ThreadStarter failing_from(int failingStart, std::atomic<int>& starts) {
    return [failingStart, &starts](std::function<void()> work) {
        if (++starts >= failingStart) throw std::system_error(EAGAIN, std::generic_category(), "thread");
        return std::thread(std::move(work));
    };
}

// Workers that cannot start leave their blocks to those that did; with none,
// the calling thread does them.
TEST(BlockPipeline, WorkerThatCannotStartLeavesItsWorkToOthers) {
    test::TempFolder dir;
    std::string csv = "h\r\n";
    std::string expected = csv;
    for (int i = 0; i < 2000; ++i) {
        const std::string line = "line " + std::to_string(i) + (i % 3 ? ",x" : ",y");
        csv += line + "\r\n";
        if (i % 3 == 0) expected += line + "\r\n";
    }
    test::write_file(dir.file("data.csv"), csv);
    test::write_file(dir.file("A.lst"), crlf_lines({"y"}));
    for (int failingStart : {1, 2, 3}) {
        SCOPED_TRACE("starts from " + std::to_string(failingStart) + " on fail");
        test::write_file(dir.file("A.csv"), "old output");
        std::atomic<int> starts{0};
        RunTuning tuning;
        tuning.blockSize = 256;
        tuning.workers = 3;
        tuning.startThread = failing_from(failingStart, starts);
        test::RecordingObserver observer;
        EXPECT_EQ(run_extraction(inputs_in(dir), observer, tuning), RunOutcome::Done);
        EXPECT_EQ(observer.last(), written(dir.file("A.csv"), 667));
        EXPECT_EQ(read_file(dir.file("A.csv")), expected);
        EXPECT_EQ(folder_entries(dir.path()), (Names{"A.csv", "A.lst", "data.csv"}));  // no temporary file
    }
}

// Lines cross block ends at every place when blocks are a few bytes long.
// The row "|A" selects the lines that hold an A, the row "7," those whose
// number ends in 7; po (83 7C) holds no bar of its own.
TEST(BlockPipeline, OutputDoesNotDependOnBlocksOrWorkers) {
    test::TempFolder dir;
    std::string csv = "h,\x83\x7C\r\n";
    std::string expected = csv;
    long count = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string line = std::to_string(i) + ",\x83\x7C" + std::string(static_cast<std::size_t>(i % 37), 'x') +
                                 (i % 4 ? "|A" : "");
        csv += line + "\r\n";
        if (i % 4 != 0 || i % 10 == 7) {
            expected += line + "\r\n";
            ++count;
        }
    }
    test::write_file(dir.file("data.csv"), csv);
    test::write_file(dir.file("A.lst"), crlf_lines({"|A", "7,"}));
    test::RecordingObserver first;
    ASSERT_EQ(run_extraction(inputs_in(dir), first), RunOutcome::Done);
    EXPECT_EQ(first.last(), written(dir.file("A.csv"), count));
    EXPECT_EQ(read_file(dir.file("A.csv")), expected);
    for (std::size_t blockSize : {2, 3, 7, 64, 1000}) {
        for (unsigned workers : {1u, 2u, 3u}) {
            SCOPED_TRACE("blocks of " + std::to_string(blockSize) + ", " + std::to_string(workers) + " workers");
            test::RecordingObserver observer;
            ASSERT_EQ(run_extraction(inputs_in(dir), observer, RunTuning{blockSize, workers, {}}), RunOutcome::Done);
            EXPECT_EQ(observer.last(), written(dir.file("A.csv"), count));
            EXPECT_EQ(read_file(dir.file("A.csv")), expected);
        }
    }
}

// A CSV file is read by the workers at its offsets, a stream by the calling
// thread in turn: both give the same lines, however the file is cut into
// ranges, with lines longer than many ranges, either line end, double-byte
// characters, a byte-order mark and a last line without an end; with more
// list files than one pass takes, every pass of the file alike. The file is
// longer than the start read to tell its encoding, which the first block
// takes whole.
TEST(BlockPipeline, FileReadAtOffsetsGivesWhatAStreamGives) {
    std::string crlf = "id,name\r\n";
    for (int i = 0; i < 6000; ++i) {
        crlf += std::to_string(i) + "," + (i % 3 ? "\x83\x5C\x83\x7C" : "\x94\x5C") + (i % 5 ? "|A" : "");
        if (i % 997 == 0) crlf += std::string(3000, i % 2 ? 'A' : 'b');  // longer than many ranges
        crlf += i % 7 == 0 ? "\r\n\r\n" : "\r\n";
    }
    std::string lf = crlf;
    std::erase(lf, '\r');
    const struct {
        const char* what;
        std::string csv;
        int lists;
    } cases[] = {
        {"CR LF", crlf, 2},
        {"CR LF, more list files than one pass takes", crlf, 66},
        {"CR LF, last line without an end", crlf + "last|A", 2},
        {"LF", lf + "last|A\r", 2},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFid,\xE8\x83\xBD\r\n" + crlf.substr(crlf.find('\n') + 1), 2},
    };
    const RunTuning tunings[] = {{.blockSize = 3, .workers = 1}, {.blockSize = 7, .workers = 3},
                                 {.blockSize = 64, .workers = 2}, {.blockSize = 1000, .workers = 3}, {}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        const int listCount = tc.lists;
        test::TempFolder dir;
        test::write_file(dir.file("data.csv"), tc.csv);
        RunInputs in = inputs_in(dir);
        in.listEntries.clear();
        for (int i = 0; i < listCount; ++i) {
            const std::string name = "L" + std::to_string(i) + ".lst";
            test::write_file(dir.file(name), crlf_lines({i % 2 ? "|A" : "A", std::to_string(i) + ","}));
            in.listEntries.push_back({name, true});
        }
        const auto outputs = [&] {
            std::vector<std::string> all;
            for (int i = 0; i < listCount; ++i) all.push_back(read_file(dir.file("L" + std::to_string(i) + ".csv")));
            return all;
        };
        test::PipeFeed feed(tc.csv);
        RunInputs fromStream = in;
        fromStream.csvFd = feed.read_end();
        test::RecordingObserver streamed;
        ASSERT_EQ(run_extraction(fromStream, streamed), RunOutcome::Done);
        const std::vector<std::string> expected = outputs();
        EXPECT_NE(expected[1].find(std::string(3000, 'A')), std::string::npos);
        for (const RunTuning& tuning : tunings) {
            SCOPED_TRACE("blocks of " + std::to_string(tuning.blockSize) + ", " + std::to_string(tuning.workers) +
                         " workers");
            for (int i = 0; i < listCount; ++i) test::remove_file(dir.file("L" + std::to_string(i) + ".csv"));
            test::RecordingObserver observer;
            ASSERT_EQ(run_extraction(in, observer, tuning), RunOutcome::Done);
            EXPECT_EQ(observer.messages, streamed.messages);
            EXPECT_EQ(outputs(), expected);
        }
    }
}

// The CSV changes while the workers read it, after the first block: the run
// fails naming it as changed, whichever worker's read or the check at the
// end finds it, and the old output stays. On Windows the CSV is open without
// sharing it for writing: the change is refused and the run reads it whole.
TEST(BlockPipeline, CsvChangedWhileWorkersReadItFails) {
    enum class Change { CutShort, CutShortAtALineEnd, Grows, WrittenInPlace };
    const struct {
        const char* what;
        Change change;
    } cases[] = {{"cut short inside a line", Change::CutShort},
                 {"cut short at a line end", Change::CutShortAtALineEnd},
                 {"grows", Change::Grows},
                 {"written in place", Change::WrittenInPlace}};
    std::string csv = "h\r\n";
    for (int i = 0; i < 20000; ++i) csv += "x" + std::to_string(i) + ",\x94\x5C\r\n";  // 能
    for (const auto& tc : cases) {
        for (unsigned workers : {1u, 2u}) {
            SCOPED_TRACE(std::string(tc.what) + ", " + std::to_string(workers) + " workers");
            test::TempFolder dir;
            const std::string csvPath = dir.file("data.csv");
            test::write_file(csvPath, csv);
            const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
            std::filesystem::last_write_time(test::fs_path(csvPath), longAgo);
            test::write_file(dir.file("A.lst"), crlf_lines({"x"}));
            test::write_file(dir.file("A.csv"), "older\r\n");
            // Changes the CSV when the fifth block has been handed out.
            struct Changing : test::RecordingObserver {
                std::function<void()> change;
                int asked = 0;
                bool stop_requested() override {
                    if (++asked == 6 && change) change();
                    return false;
                }
            } observer;
            bool changed = false;
            observer.change = [&] {
                std::error_code error;
                if (tc.change == Change::CutShort || tc.change == Change::CutShortAtALineEnd) {
                    const std::size_t half = csv.size() / 2;
                    std::filesystem::resize_file(test::fs_path(csvPath),
                                                 tc.change == Change::CutShort ? half : csv.find('\n', half) + 1, error);
                    changed = !error;
                    return;
                }
                std::fstream file(test::fs_path(csvPath), std::ios::in | std::ios::out | std::ios::binary);
                file.seekp(0, tc.change == Change::Grows ? std::ios::end : std::ios::beg);
                file << "y,\x94\x5C\r\n";
                file.flush();
                changed = file.good();
            };
            const RunTuning tuning{.blockSize = 4096, .workers = workers};
            const RunOutcome outcome = run_extraction(inputs_in(dir), observer, tuning);
#ifdef _WIN32
            EXPECT_FALSE(changed) << "the change was refused while the file was read";
            EXPECT_EQ(outcome, RunOutcome::Done);
            EXPECT_EQ(read_file(dir.file("A.csv")), csv);
            continue;
#endif
            ASSERT_TRUE(changed);
            EXPECT_EQ(outcome, RunOutcome::Failed);
            EXPECT_EQ(observer.messages, (std::vector<RunMessage>{test::cannot_read(csvPath, {.kind = ErrorCause::Kind::Changed})}));
            EXPECT_EQ(read_file(dir.file("A.csv")), "older\r\n");
            EXPECT_EQ(folder_entries(dir.path()), (Names{"A.csv", "A.lst", "data.csv"}));
        }
    }
}

}  // namespace
}  // namespace tovrik
