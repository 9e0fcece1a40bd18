// Runs of several list files at once against a run of each list file alone,
// one after the other in the same folder: each output the same bytes, the
// messages the same in list order, and a list that cannot be handled stops
// the run there, the outputs before it written and the later ones as they
// were. The run together is tried with small blocks and one to three
// workers, so that lines cross block ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "extract/extraction_run.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

using test::crlf_lines;
using Messages = std::vector<RunMessage>;

// 東京, 大阪, ポンプ (its ポ is 83 7C: a "|" as trail byte), ソファ (ソ is 83 5C: a "\"), 済 in CP932.
const std::string kTokyo = "\x93\x8C\x8B\x9E", kOsaka = "\x91\xE5\x8D\xE3", kPump = "\x83\x7C\x83\x93\x83\x76",
                  kSofa = "\x83\x5C\x83\x74\x83\x40", kDone = "\x8D\xCF";

// What a case puts in its folder before a run. Every chosen list's output
// name that holds nothing else gets an old output.
struct RunSetup {
    std::string csvName;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes: the CSV, the list files
    std::vector<std::string> folders;
    std::vector<ListEntry> entries;
    bool headerOption = true;
    bool columnsFromFirstLine = false;
    ColumnSelection columns = test::all_columns();
    std::optional<Encoding> encoding;
};

struct SeveralListsCase {
    const char* what;
    RunSetup setup;
    RunOutcome outcome;
    std::string lastNamed;  // the file the run's last message names
};

std::string output_name(const std::string& listName, const std::string& csvName) {
    const std::string stem = listName.substr(0, listName.size() - 4);
    return stem + ".csv" == csvName ? stem + "$.csv" : stem + ".csv";
}

void make(const test::TempFolder& dir, const RunSetup& setup) {
    for (const auto& [name, bytes] : setup.files) test::write_file(dir.file(name), bytes);
    for (const std::string& name : setup.folders) {
        test::make_folder(dir.file(name));
        test::write_file(dir.file(name + "/inside"), "kept\r\n");
    }
    for (const ListEntry& entry : setup.entries) {
        if (!entry.chosen || !has_list_extension(entry.name)) continue;
        const std::string output = output_name(entry.name, setup.csvName);
        if (!test::exists(dir.file(output))) test::write_file(dir.file(output), "older " + output + "\r\n");
    }
}

void empty(const test::TempFolder& dir) {
    for (const std::string& name : test::folder_entries(dir.path()))
        std::filesystem::remove_all(test::fs_path(dir.file(name)));
}

// What the folder holds: each file's bytes, each folder and what is in it.
std::map<std::string, std::string> contents(const std::string& folder) {
    std::map<std::string, std::string> found;
    for (const std::string& name : test::folder_entries(folder)) {
        const std::string path = folder + test::kSeparator + name;
        if (std::filesystem::is_directory(test::fs_path(path))) {
            for (const auto& [inside, bytes] : contents(path)) found[name + "/" + inside] = bytes;
            found[name + "/"] = "a folder";
        } else {
            found[name] = test::read_file(path);
        }
    }
    return found;
}

RunInputs inputs_of(const test::TempFolder& dir, const RunSetup& setup, std::vector<ListEntry> entries) {
    RunInputs in;
    in.csvFolder = in.listFolder = dir.path();
    in.csvFileName = setup.csvName;
    in.listEntries = std::move(entries);
    in.headerOption = setup.headerOption;
    in.columnsFromFirstLine = setup.columnsFromFirstLine;
    in.columns = setup.columns;
    in.encoding = setup.encoding;
    return in;
}

struct RunResult {
    RunOutcome outcome = RunOutcome::Done;
    Messages messages;
    std::map<std::string, std::string> folder;
};

// Each chosen list file run alone, in list order, until one fails.
RunResult one_list_at_a_time(const test::TempFolder& dir, const RunSetup& setup) {
    RunResult result;
    for (const ListEntry& entry : setup.entries) {
        if (!entry.chosen) continue;
        test::RecordingObserver observer;
        result.outcome = run_extraction(inputs_of(dir, setup, {entry}), observer);
        result.messages.insert(result.messages.end(), observer.messages.begin(), observer.messages.end());
        if (result.outcome != RunOutcome::Done) break;
    }
    result.folder = contents(dir.path());
    return result;
}

RunResult all_lists_at_once(const test::TempFolder& dir, const RunSetup& setup, const RunTuning& tuning) {
    RunResult result;
    test::RecordingObserver observer;
    result.outcome = run_extraction(inputs_of(dir, setup, setup.entries), observer, tuning);
    result.messages = observer.messages;
    result.folder = contents(dir.path());
    return result;
}

void check(const std::vector<SeveralListsCase>& cases) {
    const RunTuning tunings[] = {{}, {.blockSize = 7, .workers = 1}, {.blockSize = 64, .workers = 2},
                                 {.blockSize = 1000, .workers = 3}};
    for (const SeveralListsCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        test::TempFolder dir;
        make(dir, tc.setup);
        const RunResult alone = one_list_at_a_time(dir, tc.setup);
        // What the case is meant to show, so that the comparison is not between two runs that do nothing.
        EXPECT_EQ(alone.outcome, tc.outcome);
        ASSERT_FALSE(alone.messages.empty());
        EXPECT_EQ(alone.messages.back().path, dir.file(tc.lastNamed));
        for (const RunTuning& tuning : tunings) {
            SCOPED_TRACE("block size " + std::to_string(tuning.blockSize) + ", workers " +
                         std::to_string(tuning.workers));
            empty(dir);
            make(dir, tc.setup);
            const RunResult together = all_lists_at_once(dir, tc.setup, tuning);
            EXPECT_EQ(together.outcome, alone.outcome);
            EXPECT_EQ(together.messages, alone.messages);
            EXPECT_EQ(together.folder, alone.folder);
        }
    }
}

std::string id(int i) {
    const std::string digits = std::to_string(i);
    return "J" + std::string(4 - digits.size(), '0') + digits;
}

// A CSV of orders in CP932: an id, and pieces the lists look for.
std::string orders_csv() {
    const std::vector<std::string> pieces{kTokyo, kOsaka, kPump, kSofa, kDone, "A", "AB", "x", "1", "23", ",", ",",
                                          ",", "\\", "|", "tokyo-osaka-nagoya", " ", "\x83", "'"};
    std::mt19937 rng(16);
    std::vector<std::string> lines{"id,city,item,state"};
    for (int i = 0; i < 400; ++i)
        lines.push_back(id(i) + "," + test::random_text(rng, rng() % 12, pieces));
    lines.insert(lines.begin() + 200, "");  // an empty line: no list selects it
    return crlf_lines(lines);
}

std::vector<ListEntry> chosen(const std::vector<std::string>& names) {
    std::vector<ListEntry> entries;
    for (const std::string& name : names) entries.push_back({name, true});
    return entries;
}

TEST(SeveralLists, EachOutputAsItsListAlone) {
    std::vector<std::string> manyRows{kPump + "|1", "a|b|c|d|e|f|g|h|i|j|A"};
    for (int i = 0; i < 303; ++i) manyRows.push_back("never" + std::to_string(i));
    const RunSetup orders{
        .csvName = "orders.csv",
        .files = {{"orders.csv", orders_csv()},
                  {"ids.lst", crlf_lines({id(7), id(123), id(399), id(400)})},
                  {"pairs.lst", crlf_lines({kTokyo + "|" + kPump, kOsaka + "|" + kSofa + "|" + kDone, "'c", "A|x"})},
                  {"any.lst", crlf_lines({"|"})},
                  {"empty.lst", ""},
                  {"comments.lst", crlf_lines({"'" + kTokyo, "'x"})},
                  {"trail-bytes.lst", crlf_lines({"\\", kPump + "|A"})},
                  {"long.lst", "tokyo-osaka-nagoya|" + kTokyo + "\n" + kOsaka + "\n"},
                  {"limits.lst", crlf_lines(manyRows)}},
        .entries = {{"ids.lst", true}, {"pairs.lst", true}, {"any.lst", true}, {"not-chosen.lst", false},
                    {"empty.lst", true}, {"comments.lst", true}, {"trail-bytes.lst", true}, {"long.lst", true},
                    {"limits.lst", true}},
        .columns = test::columns_of({0, 2, 3}),
    };
    RunSetup columnsNamed = orders;
    columnsNamed.headerOption = false;
    columnsNamed.columnsFromFirstLine = true;
    columnsNamed.entries = chosen({"any.lst", "pairs.lst", "ids.lst"});
    RunSetup sameTwice = orders;
    sameTwice.entries = chosen({"ids.lst", "pairs.lst", "ids.lst", "pairs.lst", "any.lst"});
    RunSetup outputIsTheCsv = orders;
    outputIsTheCsv.csvName = "ids.csv";
    outputIsTheCsv.files[0].first = "ids.csv";
    outputIsTheCsv.entries = chosen({"pairs.lst", "ids.lst", "any.lst"});
    check({
        {"eight lists of different conditions, one not chosen among them", orders, RunOutcome::Done, "limits.csv"},
        {"header off, the columns the first line names", columnsNamed, RunOutcome::Done, "ids.csv"},
        {"the same lists chosen twice", sameTwice, RunOutcome::Done, "any.csv"},
        {"a list whose output name is the CSV writes $.csv", outputIsTheCsv, RunOutcome::Done, "any.csv"},
    });
}

TEST(SeveralLists, AListThatCannotBeHandledStopsTheRunThere) {
    const std::vector<std::pair<std::string, std::string>> files{{"data.csv", crlf_lines({"h", "x1", "y1", "z1"})},
                                                                 {"A.lst", crlf_lines({"x"})},
                                                                 {"C.lst", crlf_lines({"y"})},
                                                                 {"D.lst", crlf_lines({"z"})}};
    auto setup = [&](std::vector<std::pair<std::string, std::string>> extra, std::vector<std::string> folders,
                     const std::vector<std::string>& lists, bool csvThere = true) {
        RunSetup s{.csvName = "data.csv", .files = files, .folders = std::move(folders), .entries = chosen(lists)};
        s.files.insert(s.files.end(), extra.begin(), extra.end());
        if (!csvThere) s.files.erase(s.files.begin());
        return s;
    };
    check({
        {"a list that is a folder", setup({}, {"B.lst"}, {"A.lst", "B.lst", "C.lst", "D.lst"}), RunOutcome::Failed,
         "B.lst"},
        {"a list that is missing", setup({}, {}, {"A.lst", "C.lst", "B.lst", "D.lst"}), RunOutcome::Failed, "B.lst"},
        {"a UTF-16 list", setup({{"B.lst", std::string("\xFF\xFE" "x\0\r\0\n\0", 8)}}, {}, {"A.lst", "B.lst", "C.lst"}),
         RunOutcome::Failed, "B.lst"},
        {"a list whose output name is a folder", setup({{"B.lst", crlf_lines({"x"})}}, {"B.csv"},
                                                       {"A.lst", "B.lst", "C.lst", "D.lst"}),
         RunOutcome::Failed, "B.csv"},
        {"a name that is not a list file's", setup({{"notes.txt", "x\r\n"}}, {}, {"A.lst", "notes.txt", "C.lst"}),
         RunOutcome::Failed, "notes.txt"},
        {"the first list a folder, the CSV missing too: the list's message", setup({}, {"B.lst"}, {"B.lst", "A.lst"}, false),
         RunOutcome::Failed, "B.lst"},
        {"the CSV missing, a later list a folder: the CSV's message", setup({}, {"B.lst"}, {"A.lst", "B.lst"}, false),
         RunOutcome::Failed, "data.csv"},
    });
}

// Lists of both encodings in one run meet the CSV in its own encoding, told
// past an ASCII start of 64 KiB by the bytes that follow, or by its mark.
TEST(SeveralLists, ListsOfBothEncodingsInOneRun) {
    const std::string asciiStart = "id,city\r\n" + std::string(70000, 'a') + "\r\n";
    const std::vector<std::pair<std::string, std::string>> lists{
        {"utf8.lst", crlf_lines({"東京", "大阪|済"})},
        {"cp932.lst", crlf_lines({kTokyo})},
        {"digits.lst", crlf_lines({"12|-"})},           // bytes below 0x40 read alike in both
        {"not-in-cp932.lst", crlf_lines({"한국|x", "𠮷"})},  // match nothing in a CP932 CSV
    };
    auto setup = [&](std::string csv) {
        RunSetup s{.csvName = "data.csv", .files = lists,
                .entries = chosen({"utf8.lst", "cp932.lst", "digits.lst", "not-in-cp932.lst"})};
        s.files.emplace_back("data.csv", std::move(csv));
        return s;
    };
    RunSetup given = setup(crlf_lines({"h", kTokyo + ",12-", "東京,1"}));
    given.encoding = Encoding::Cp932;  // the UTF-8 list's bytes are then read as CP932
    check({
        {"UTF-8 past the ASCII start",
         setup(asciiStart + crlf_lines({"東京,12-", "大阪,済", "한국,x", "𠮷"})), RunOutcome::Done,
         "not-in-cp932.csv"},
        {"CP932 past the ASCII start",
         setup(asciiStart + crlf_lines({kTokyo + ",12-", kOsaka + "," + kDone, "x"})), RunOutcome::Done,
         "not-in-cp932.csv"},
        {"UTF-8 with a byte-order mark", setup("\xEF\xBB\xBF" + crlf_lines({"id", "東京,12-", "x"})),
         RunOutcome::Done, "not-in-cp932.csv"},
        {"CP932 given for every file", given, RunOutcome::Done, "not-in-cp932.csv"},
    });
}

// A run of more list files than one pass serves reads the CSV more than once:
// every pass reads the file the first one opened, never another file that
// has taken the CSV's name in between (a copy moved over it). The file the
// run reads has then lost its name, which changes its status: that pass
// fails as on a file changed during the run, the outputs before it written
// (or, on a clock too coarse to tell the change, reads the old file whole).
TEST(SeveralLists, EveryPassReadsTheFileTheFirstOpened) {
    test::TempFolder dir;
    const std::string oldCsv = crlf_lines({"h", "old,x"}), newCsv = crlf_lines({"h", "new,x", "new,x"});
    test::write_file(dir.file("data.csv"), oldCsv);
    test::write_file(dir.file("new.csv.part"), newCsv);
    RunInputs inputs{.csvFolder = dir.path(), .csvFileName = "data.csv", .listFolder = dir.path(),
                     .columns = test::all_columns()};
    constexpr int kLists = 70;  // more than one pass takes
    for (int i = 0; i < kLists; ++i) {
        test::write_file(dir.file("L" + std::to_string(i) + ".lst"), crlf_lines({"x"}));
        inputs.listEntries.push_back({"L" + std::to_string(i) + ".lst", true});
    }
    // Moves the new file over the CSV's name once the first output is written
    // (Windows refuses to replace a file that is open: nothing to read then
    // but the old file).
    struct Replacing : test::RecordingObserver {
        std::string from, to;
        bool replaced = false;
        void report(const RunMessage& message) override {
            if (messages.empty()) {
                std::error_code error;
                std::filesystem::rename(test::fs_path(from), test::fs_path(to), error);
                replaced = !error;
            }
            RecordingObserver::report(message);
        }
    } observer;
    observer.from = dir.file("new.csv.part");
    observer.to = dir.file("data.csv");
    const RunOutcome outcome = run_extraction(inputs, observer);
    const int kFirstPass = outcome == RunOutcome::Done ? kLists : 64;
    ASSERT_EQ(observer.messages.size(), std::size_t(outcome == RunOutcome::Done ? kLists : kFirstPass + 1));
    for (int i = 0; i < kFirstPass; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(observer.messages[i], test::written(dir.file("L" + std::to_string(i) + ".csv"), 1));
        EXPECT_EQ(test::read_file(dir.file("L" + std::to_string(i) + ".csv")), oldCsv);
    }
    if (outcome != RunOutcome::Done) {
        EXPECT_EQ(observer.messages[kFirstPass], test::cannot_read(dir.file("data.csv"), {.kind = ErrorCause::Kind::Changed}));
    }
    for (int i = kFirstPass; i < kLists; ++i) EXPECT_FALSE(test::exists(dir.file("L" + std::to_string(i) + ".csv")));
    EXPECT_EQ(test::read_file(dir.file("data.csv")), observer.replaced ? newCsv : oldCsv);
#ifndef _WIN32
    EXPECT_TRUE(observer.replaced);
#endif
}

// List files of several folders in one run, one folder spelt two ways
// among them: one read of the CSV serves them all, a stream's as a file's.
TEST(SeveralLists, ListsFromSeveralFolders) {
    test::TempFolder dir;
    const std::string csv = crlf_lines({"id,city", "1,tokyo", "2,osaka", "3,nagoya"});
    test::write_file(dir.file("data.csv"), csv);
    for (const char* folder : {"a", "b", "b/c"}) test::make_folder(dir.file(folder));
    test::write_file(dir.file("a/x.lst"), crlf_lines({"tokyo"}));
    test::write_file(dir.file("b/y.lst"), crlf_lines({"osaka"}));
    test::write_file(dir.file("b/c/z.lst"), crlf_lines({"nagoya", "tokyo"}));
    const std::vector<ListEntry> entries{{"x.lst", true, dir.file("a")},
                                         {"y.lst", true, dir.file("b")},
                                         {"z.lst", true, dir.file("b/c/..") + "/c"},
                                         {"y.lst", true, dir.file("b/./")}};
    const std::vector<std::pair<std::string, std::string>> outputs{
        {"a/x.csv", crlf_lines({"id,city", "1,tokyo"})},
        {"b/y.csv", crlf_lines({"id,city", "2,osaka"})},
        {"b/c/z.csv", crlf_lines({"id,city", "1,tokyo", "3,nagoya"})},
    };
    for (const bool fromStream : {false, true}) {
        SCOPED_TRACE(fromStream ? "from a stream" : "from the file");
        for (const auto& [name, bytes] : outputs)
            if (test::exists(dir.file(name))) test::remove_file(dir.file(name));
        RunInputs inputs{.csvFolder = dir.path(), .csvFileName = "data.csv", .listFolder = dir.file("nowhere"),
                         .listEntries = entries, .columns = test::all_columns()};
        const int fd = fromStream ? test::open_for_reading(dir.file("data.csv")) : -1;
        inputs.csvFd = fd;
        test::RecordingObserver observer;
        EXPECT_EQ(run_extraction(inputs, observer), RunOutcome::Done);
        if (fd >= 0) test::close_descriptor(fd);
        ASSERT_EQ(observer.messages.size(), std::size_t{4});
        EXPECT_EQ(observer.messages[0].count, 1);
        EXPECT_EQ(observer.messages[1].count, 1);
        EXPECT_EQ(observer.messages[2].count, 2);
        EXPECT_EQ(observer.messages[3].count, 1);
        for (const auto& [name, bytes] : outputs) EXPECT_EQ(test::read_file(dir.file(name)), bytes) << name;
    }
}

}  // namespace
}  // namespace tovrik
