// The fault that made us leave Debian's Vectorscan: with the conditions "A"
// and "AB", an "A" in the last few dozen bytes of a scanned buffer was not
// reported, so the CSV's last line was not selected. Where in memory a buffer
// starts changed which bytes counted as its end, so every case is run at 64
// alignments, at the level of the literal finder, of one worker's selection,
// and of a whole run through files.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "extract/condition_list.h"
#include "extract/match/condition_matcher.h"
#include "extract/extraction_run.h"
#include "extract/match/line_selector.h"
#include "extract/match/literal_anchoring.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

constexpr std::size_t kAlignments = 64;

// 300 times "x", then "A" and a line end: the "A" is in the buffer's last bytes.
const std::string kLine = std::string(300, 'x') + "A";
const std::string kBlock = kLine + "\r\n";

// The same text at each of kAlignments places in a buffer on the heap.
class Placed {
public:
    Placed(const std::string& text, std::size_t alignment) {
        storage_.reserve(text.size() + kAlignments);  // one allocation: the text is not moved after
        storage_.assign(alignment, '-');
        storage_ += text;
        view_ = std::string_view(storage_).substr(alignment);
    }
    std::string_view view() const { return view_; }

private:
    std::string storage_;
    std::string_view view_;
};

TEST(MatcherRegression, FinderReportsAInTheLastBytesAtEveryAlignment) {
    const std::vector<std::string> literals = {"A", "AB"};
    const LiteralFinder finder(literals, plan_anchors(literals, kBlock));
    for (std::size_t alignment = 0; alignment < kAlignments; ++alignment) {
        const Placed text(kBlock, alignment);
        std::vector<std::pair<std::uint32_t, std::size_t>> found;  // literal, start
        finder.find_all(text.view(), [&](std::uint32_t literal, std::size_t start) { found.emplace_back(literal, start); });
        EXPECT_EQ(found, (std::vector<std::pair<std::uint32_t, std::size_t>>{{0, 300}})) << "alignment " << alignment;
    }
}

TEST(MatcherRegression, SelectorSelectsTheLineAtEveryAlignment) {
    auto table = std::make_unique<ConditionList>();
    add_row(*table, "A");
    add_row(*table, "AB");
    const ConditionMatcher matcher(*table);
    LineSelector selector(matcher);
    for (std::size_t alignment = 0; alignment < kAlignments; ++alignment) {
        const Placed block(kBlock, alignment);
        std::vector<std::string_view> selected;
        selector.select(block.view(), LineEnd::CR, selected);
        ASSERT_EQ(selected.size(), 1u) << "alignment " << alignment;
        EXPECT_EQ(selected[0], kLine) << "alignment " << alignment;
    }
}

// The command line that failed: tovrik-extract --no-header --columns all
// data.csv codes.lst wrote no line. Blocks of these sizes end right after the
// "A" line, cut it off from the lines before it, or hold the whole file.
TEST(MatcherRegression, RunWritesTheLastLineWhateverTheBlockSize) {
    const std::string vectorscanCsv = "hhhhhhhhh\r\n1,foo\r\n2,bar\r\n" + std::string(39, 'x') + "A\r\n";
    struct Case {
        std::string csv;
        std::string line;
    };
    const Case cases[] = {
        {vectorscanCsv, std::string(39, 'x') + "A"},
        {kBlock, kLine},
    };
    test::TempFolder dir;
    test::write_file(dir.file("codes.lst"), "A\r\nAB\r\n");
    for (const Case& tc : cases) {
        test::write_file(dir.file("data.csv"), tc.csv);
        const std::size_t size = tc.csv.size();
        for (std::size_t blockSize : {size - 30, size - 2, size - 1, size, size + 1, size + 31, size + 64,
                                      std::size_t{4096}, std::size_t{1} << 20}) {
            for (unsigned workers : {1u, 2u}) {
                SCOPED_TRACE("CSV of " + std::to_string(size) + " bytes, block size " + std::to_string(blockSize) +
                             ", " + std::to_string(workers) + " worker(s)");
                RunInputs inputs;
                inputs.csvFolder = inputs.listFolder = dir.path();
                inputs.csvFileName = "data.csv";
                inputs.listEntries = {ListEntry{"codes.lst", true}};
                inputs.headerOption = false;
                inputs.columns = test::all_columns();
                test::RecordingObserver observer;
                ASSERT_EQ(run_extraction(inputs, observer, RunTuning{blockSize, workers, {}}), RunOutcome::Done)
                    << status_text(observer.last());
                EXPECT_EQ(test::read_file(dir.file("codes.csv")), tc.line + "\r\n");
                EXPECT_EQ(observer.last(), test::written(dir.file("codes.csv"), 1));
            }
        }
    }
}

}  // namespace
}  // namespace tovrik
