// The pass over the CSV on worker threads: a worker that cannot start leaves
// its work to the others, and the result does not depend on how the CSV is
// cut into blocks or how many workers share them.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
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

}  // namespace
}  // namespace tovrik
