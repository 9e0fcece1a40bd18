// The main window's behaviour through its model, without any toolkit: real
// folders and files, the real extraction run.

#include <gtest/gtest.h>

#include <algorithm>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "form/file_system.h"
#include "form/form1_model.h"
#include "form/mount_table.h"
#include "form/status_texts.h"
#include "tests/test_support.h"
#ifdef _WIN32
#include <windows.h>

#include "extract/text/utf16.h"
#endif

namespace tovrik::form {
namespace {

using test::TempFolder;
using test::read_file;
using test::write_file;

// CP932 bytes of texts used below.
const std::string Order_Number = "\x8e\xf3\x92\x8d\x94\xd4\x8d\x86";  // 受注番号
const std::string Customer = "\x8c\xda\x8b\x71";                       // 顧客
const std::string Tokyo = "\x93\x8c\x8b\x9e";                          // 東京

// The native file system with drives of the test's choosing.
class FileSystemWithDrives : public FileSystem {
public:
    // Takes the drive list by value and moves it in, so each test fixes exactly which drives the
    // model sees, in which order.
    explicit FileSystemWithDrives(std::vector<std::string> drives) : drives_(std::move(drives)) {}
    // Every override except drives() forwards to the native file system, so paths, folders and
    // entries stay real and only the drive list is the test's own.
    char separator() const override { return real_.separator(); }
    std::string cleanAbsolutePath(const std::string& path) const override { return real_.cleanAbsolutePath(path); }
    std::string rootOf(const std::string& path) const override { return real_.rootOf(path); }
    bool folderIsReadable(const std::string& folder) const override { return real_.folderIsReadable(folder); }
    std::vector<FolderEntry> entries(const std::string& folder) const override { return real_.entries(folder); }
    // Counts each call before returning the fixed list, so a test can tell when the model asks for
    // drives and when it does not.
    std::vector<std::string> drives() const override {
        ++drivesRead;
        return drives_;
    }
    std::string programFolder() const override { return real_.programFolder(); }

    // Mutable because drives() is const; a test reads it to count how often the model fetched the
    // drive list.
    mutable int drivesRead = 0;

private:
    // Declared before drives_, so it is bound first; every override but drives() goes through it.
    const FileSystem& real_ = native_file_system();
    std::vector<std::string> drives_;
};

// Collects each entry's displayed text in list order, so one comparison checks both the sort order
// and the decoding of names.
std::vector<std::string> shown(const std::vector<FileListEntry>& entries) {
    std::vector<std::string> texts;
    for (const FileListEntry& entry : entries) texts.push_back(entry.shown);
    return texts;
}

// Collects the on-disk names (bytes, not displayed text) of the ticked entries in list order; an
// empty vector means nothing is chosen.
std::vector<std::string> chosen(const std::vector<FileListEntry>& entries) {
    std::vector<std::string> names;
    for (const FileListEntry& entry : entries) {
        if (entry.chosen) names.push_back(entry.name);
    }
    return names;
}

// Finds the row whose on-disk name matches exactly. On a miss it records a non-fatal failure and
// returns -1, which callers pass on; chooseCsv(-1) is taken by the model as unchoosing the CSV.
int row_of(const std::vector<FileListEntry>& entries, const std::string& name) {
    for (std::size_t row = 0; row < entries.size(); ++row) {
        if (entries[row].name == name) return static_cast<int>(row);
    }
    ADD_FAILURE() << name << " is not listed";
    return -1;
}

// Only names ending in .csv or .lst, in any letter case, are expected in the two file lists; a
// folder named like a CSV, a hidden file and near misses are left out.
TEST(Form1Model, ListsCsvAndListFilesInAnyLetterCaseSortedAsShown) {
    TempFolder dir;
    // The mix covers an upper-case extension, a mixed-case one, a non-matching extension, a name
    // that merely contains .csv, a dot-file and both list-file cases.
    for (const char* name : {"b.csv", "A.CSV", "c.Csv", "notes.txt", "x.csv.bak", ".hidden.csv", "list.LST", "a.lst"}) {
        write_file(dir.file(name), "x\r\n");
    }
    // A folder whose name ends in .csv must not be listed as a file.
    test::make_folder(dir.file("folder.csv"));
    Form1Model model;
    ASSERT_TRUE(model.openFolder(dir.path()));
    // The expected order is the same under byte order and under case-blind order, so this checks
    // that the names are sorted, not which of those two sorts is used.
    EXPECT_EQ(shown(model.csvFiles()), (std::vector<std::string>{"A.CSV", "b.csv", "c.Csv"}));
    EXPECT_EQ(shown(model.listFiles()), (std::vector<std::string>{"a.lst", "list.LST"}));
    EXPECT_EQ(model.folder(), dir.path());
}

#ifndef _WIN32
// On POSIX, names are raw bytes; the model must keep those bytes for file access and show a
// decoded UTF-8 form.
TEST(Form1Model, NamesInShiftJisAreListedByTheirBytesAndShownDecoded) {
    TempFolder dir;
    // A list file whose stem is the Tokyo bytes; its one line is the same text, so it matches the
    // CSV row below.
    write_file(dir.path() + "/" + Tokyo + ".lst", Tokyo + "\r\n");
    // The CSV has header "a" and one data row equal to the list's entry, so a run writes exactly
    // one row.
    write_file(dir.path() + "/" + Customer + ".csv", "a\r\n" + Tokyo + "\r\n");
    // A subfolder named with the Customer bytes, to check decoding in the folder list as well.
    test::make_folder(dir.path() + "/" + Customer);
    Form1Model model;
    ASSERT_TRUE(model.openFolder(dir.path()));
    ASSERT_EQ(model.listFiles().size(), 1u);
    // The entry's name keeps the bytes as they are on disk, while shown holds the decoded text.
    EXPECT_EQ(model.listFiles()[0].name, Tokyo + ".lst");
    EXPECT_EQ(model.listFiles()[0].shown, "東京.lst");
    // The subfolder sorts after the path rows from the root, so it is the last entry, and it is
    // not open because it lies below the current folder.
    const FolderListEntry& sub = model.folderEntries().back();
    EXPECT_EQ(sub.path, dir.path() + "/" + Customer);
    EXPECT_EQ(sub.text, "顧客");
    EXPECT_FALSE(sub.open);

    // The status line shows the output's name decoded too.
    model.chooseCsv(row_of(model.csvFiles(), Customer + ".csv"));
    model.setListChosen(0, true);
    EXPECT_EQ(model.start(), RunOutcome::Done);
    // The status line decodes the output path, and the count of rows written is 1.
    EXPECT_EQ(model.status(), dir.path() + "/東京.csvへ 1件　出力しました。");
}
#endif

// The folder list is a tree: one open row per folder from the root down to the current one, then
// the current folder's subfolders one level deeper and closed.
TEST(Form1Model, FolderListShowsThePathDownFromTheRootThenTheSubfolders) {
    TempFolder dir;
    test::make_folder(dir.file("inner"));
    test::make_folder(dir.file("inner/b"));
    test::make_folder(dir.file("inner/A"));
    write_file(dir.file("inner/file.csv"), "x\r\n");
    Form1Model model;
    // The path is given through b/.., so the model must clean it; everything below compares
    // against the plain inner path.
    ASSERT_TRUE(model.openFolder(dir.file("inner/b/..")));  // spelled by way of a subfolder

    const std::vector<FolderListEntry>& entries = model.folderEntries();
    const int current = model.currentFolderRow();
    ASSERT_GE(current, 1);
    // Rows 0..current are the path from the root, and the two subfolders A and b follow, hence
    // current + 3 rows in all.
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(current) + 3);
    EXPECT_EQ(entries[0].path, native_file_system().rootOf(dir.path()));
    EXPECT_EQ(entries[0].level, 0);
    EXPECT_EQ(entries[static_cast<std::size_t>(current)].path, dir.file("inner"));
    EXPECT_EQ(entries[static_cast<std::size_t>(current)].text, "inner");
    EXPECT_EQ(entries[static_cast<std::size_t>(current - 1)].path, dir.path());
    // Each path row's level equals its row number: the root is 0, its child 1, and so on down to
    // the current folder.
    for (int row = 0; row <= current; ++row) {
        EXPECT_EQ(entries[static_cast<std::size_t>(row)].level, row);
        EXPECT_TRUE(entries[static_cast<std::size_t>(row)].open);
    }
    // The subfolders follow the current folder's row, with A before b.
    EXPECT_EQ(entries[static_cast<std::size_t>(current + 1)].text, "A");
    EXPECT_EQ(entries[static_cast<std::size_t>(current + 2)].text, "b");
    // Subfolders sit one level below the current folder and are shown closed.
    EXPECT_EQ(entries[static_cast<std::size_t>(current + 2)].level, current + 1);
    EXPECT_FALSE(entries[static_cast<std::size_t>(current + 2)].open);
}

#ifndef _WIN32
// A subfolder whose full path is longer than PATH_MAX is listed all the same.
TEST(Form1Model, SubfoldersPastThePathLimitAreListed) {
    // The helper gives a folder whose path is 4000 bytes long, per the figure below.
    TempFolder dir;
    const std::string folder = test::deep_folder(dir, 4000);
    // 4000 bytes of folder, one separator and 200 bytes of name make the 4,201 bytes stated.
    const std::string name(200, 's');  // its path: 4,201 bytes
    // The subfolder cannot be made through its full path, so the test opens the parent and creates
    // it relative to that descriptor.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
    Form1Model model;
    const bool opened = model.openFolder(folder);
    // Both results are taken before the clean-up, because an ASSERT returning early would
    // otherwise leave the over-long folder behind.
    const bool listed = !model.folderEntries().empty() && model.folderEntries().back().text == name;
    ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    ::close(fd);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(listed);
}
#endif

// A failed open must change nothing the window shows except the status line.
TEST(Form1Model, AFolderThatCannotBeOpenedLeavesAllAsItWasAndSaysSo) {
    TempFolder dir;
    write_file(dir.file("a.csv"), "x\r\n");
    Form1Model model;
    ASSERT_TRUE(model.openFolder(dir.path()));
    const std::string missing = dir.file("gone");
    // The folder does not exist, so opening it fails.
    EXPECT_FALSE(model.openFolder(missing));
    // The folder and its file list are those of the earlier successful open.
    EXPECT_EQ(model.folder(), dir.path());
    EXPECT_EQ(shown(model.csvFiles()), std::vector<std::string>{"a.csv"});
    // The status names the path that could not be opened, exactly as given.
    EXPECT_EQ(model.status(), "フォルダー " + missing + " を開けません。");
}

#ifndef _WIN32  // names in CP932 bytes are a POSIX matter
// A file listed and then deleted before it is chosen makes the model report that it cannot open
// it, naming the path as the lists show it.
TEST(Form1Model, ACsvThatCannotBeReadIsNamedAsTheFileListsShowIt) {
    TempFolder dir;
    // The folder's name is CP932 bytes, so the path in the message must be decoded.
    const std::string folder = dir.file(Tokyo);  // a folder named in CP932
    test::make_folder(folder);
    write_file(folder + "/orders.csv", "no,city\r\n");
    Form1Model model;
    ASSERT_TRUE(model.openFolder(folder));
    // The file is removed after the listing, so the row still exists but the file does not.
    ASSERT_EQ(std::remove((folder + "/orders.csv").c_str()), 0);  // gone before it is chosen
    model.chooseCsv(row_of(model.csvFiles(), "orders.csv"));
    // The expected path uses the decoded folder name, and the message adds the cause after the
    // path.
    EXPECT_EQ(model.status(), dir.file("東京") + "/orders.csv を開けません（ファイルが見つかりません）。");
}
#endif

// Both windows show the model's status line: a UTF-16 CSV names no columns and says why.
TEST(Form1Model, ChoosingAUtf16CsvSaysSoAndNamesNoColumns) {
    // A readable CSV is chosen first, so the blank boxes later can only come from choosing the
    // UTF-16 file.
    TempFolder dir;
    write_file(dir.file("orders.csv"), "no,city\r\n");
    // A UTF-16LE byte-order mark followed by two-byte characters. The explicit length of 14 is
    // needed because the literal holds zero bytes, which would otherwise end the string early.
    write_file(dir.file("utf16.csv"), std::string("\xFF\xFEn\0o\0,\0c\0\r\0\n\0", 14));
    Form1Model model;
    ASSERT_TRUE(model.openFolder(dir.path()));
    model.chooseCsv(row_of(model.csvFiles(), "orders.csv"));
    // Checks that the first CSV filled the boxes, so the next choice has something to clear.
    ASSERT_EQ(model.columns()[0].caption, "no");

    // Unlike unchoosing with -1, which keeps the boxes, an unreadable CSV clears them.
    model.chooseCsv(row_of(model.csvFiles(), "utf16.csv"));
    EXPECT_EQ(model.status(),
              dir.file("utf16.csv") + " はUTF-16で書かれているため読めません。UTF-8かShift JISで保存して下さい。");
    // Every box, not just the first few, must be blank and unticked.
    for (const ColumnBox& box : model.columns()) {
        EXPECT_EQ(box.caption, "");
        EXPECT_FALSE(box.ticked);
    }
}

// Choosing a CSV fills one box per header field from its first line and ticks exactly the named
// ones, up to the last box at index Km_Max.
TEST(Form1Model, ChoosingACsvNamesAndTicksTheColumnsOfItsFirstLine) {
    TempFolder dir;
    // The header has three fields, the middle one empty, followed by one data row.
    write_file(dir.file("orders.csv"), Order_Number + ",," + Customer + "\r\nJ1,x,y\r\n");
    std::string many;
    // Builds a one-line header of 50 fields, c0 through c49, with commas only between them.
    for (int c = 0; c < 50; ++c) many += (c ? "," : "") + std::string("c") + std::to_string(c);
    write_file(dir.file("wide.csv"), many + "\r\n");
    Form1Model model;
    ASSERT_TRUE(model.openFolder(dir.path()));

    model.chooseCsv(row_of(model.csvFiles(), "orders.csv"));
    const auto& boxes = model.columns();
    EXPECT_EQ(boxes[0].caption, "受注番号");
    // The empty field still takes its own box, so the third field lands in box 2 rather than box
    // 1.
    EXPECT_EQ(boxes[1].caption, "");  // an empty name still names its column
    EXPECT_EQ(boxes[2].caption, "顧客");
    // Boxes 0 to 2 correspond to the three fields and are ticked, even the empty one; every later
    // box up to Km_Max is unticked.
    for (int c = 0; c <= Km_Max; ++c) EXPECT_EQ(boxes[static_cast<std::size_t>(c)].ticked, c < 3) << c;

    model.chooseCsv(row_of(model.csvFiles(), "wide.csv"));
    // The box at index Km_Max shows c43, so Km_Max is 43 and the header fields after c43 get no
    // box.
    EXPECT_EQ(model.columns()[Km_Max].caption, "c43");
    for (const ColumnBox& box : model.columns()) EXPECT_TRUE(box.ticked);

    // Unchoosing the CSV leaves the boxes as they are.
    model.setColumnTicked(5, false);
    // Row -1 unchooses the CSV; the boxes keep the wide file's captions and the manual untick.
    model.chooseCsv(-1);
    EXPECT_EQ(model.chosenCsvRow(), -1);
    EXPECT_EQ(model.columns()[0].caption, "c0");
    EXPECT_FALSE(model.columns()[5].ticked);
}

// Paths handed to the program, such as command-line arguments, open one folder, choose a CSV there
// and tick list files there; every other path is ignored.
TEST(Form1Model, PathsHandedToTheProgramOpenTheirFolderAndChooseTheirFiles) {
    TempFolder dir;
    test::make_folder(dir.file("data"));
    test::make_folder(dir.file("data/sub"));
    test::make_folder(dir.file("elsewhere"));
    write_file(dir.file("data/orders.csv"), Order_Number + "," + Customer + "\r\n");
    write_file(dir.file("data/other.csv"), "p\r\n");
    for (const char* name : {"data/a.lst", "data/b.lst", "data/c.lst", "data/notes.txt", "elsewhere/x.lst", "elsewhere/y.csv"}) {
        write_file(dir.file(name), "x\r\n");
    }
    // One table row per set of paths: the folder expected afterwards, the CSV chosen and the list
    // files ticked, all relative to the temporary folder.
    struct Case {
        std::vector<std::string> paths;  // below dir
        bool opened;
        std::string folder;  // below dir
        std::string csv;     // chosen, "" for none
        std::vector<std::string> lists;
    };
    // The cases cover a folder alone, a CSV alone, mixed files, files from two folders, subfolders
    // and other folders given, non-list files and files that do not exist, a path through "..",
    // and a first path in a folder that does not exist.
    const Case cases[] = {
        {{"data"}, true, "data", "", {}},
        {{"data/orders.csv"}, true, "data", "orders.csv", {}},
        {{"data/a.lst", "data/orders.csv", "data/c.lst"}, true, "data", "orders.csv", {"a.lst", "c.lst"}},
        // The first path's folder decides; the first CSV of it is chosen.
        {{"data/b.lst", "elsewhere/y.csv", "elsewhere/x.lst", "data/other.csv", "data/orders.csv"}, true, "data", "other.csv", {"b.lst"}},
        {{"data", "data/a.lst", "data/sub", "elsewhere"}, true, "data", "", {"a.lst"}},
        {{"data/notes.txt", "data/gone.lst"}, true, "data", "", {}},
        {{"data/sub/../orders.csv"}, true, "data", "orders.csv", {}},
        {{"gone/orders.csv"}, false, "elsewhere", "", {}},
#ifdef _WIN32
        {{"data/ORDERS.CSV", "data/A.Lst"}, true, "data", "orders.csv", {"a.lst"}},
#endif
    };
    // Each case starts from a fresh model that already shows "elsewhere", so a failed hand-over
    // can be seen to leave that folder in place.
    for (const Case& c : cases) {
        std::string given;
        std::vector<std::string> paths;
        for (const std::string& path : c.paths) {
            paths.push_back(dir.file(path));
            // Joins the relative paths with spaces so a failing case can be identified in the
            // trace.
            given += path + " ";
        }
        SCOPED_TRACE(given);
        Form1Model model;
        ASSERT_TRUE(model.openFolder(dir.file("elsewhere")));
        // Only the case whose first path lies in a missing folder returns false.
        EXPECT_EQ(model.openPaths(paths), c.opened);
        EXPECT_EQ(model.folder(), dir.file(c.folder));
        // At most one CSV is chosen, so the expectation is either empty or that one name.
        EXPECT_EQ(chosen(model.csvFiles()), c.csv.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.csv});
        EXPECT_EQ(chosen(model.listFiles()), c.lists);
        // Chosen as a click in File1 chooses it: its columns are named.
        EXPECT_EQ(model.columns()[0].caption, c.csv == "orders.csv" ? "受注番号" : c.csv == "other.csv" ? "p" : "");
        // On failure the message names the missing folder, not the file inside it.
        EXPECT_EQ(model.status(), c.opened ? "" : "フォルダー " + dir.file("gone") + " を開けません。");
    }

    // Lists handed over later, in the folder shown, are chosen besides those chosen already.
    Form1Model model;
    // The second hand-over is in the folder already shown, so its list file is ticked in addition
    // to a.lst rather than replacing it.
    ASSERT_TRUE(model.openPaths({dir.file("data/a.lst")}));
    ASSERT_TRUE(model.openPaths({dir.file("data/c.lst")}));
    EXPECT_EQ(chosen(model.listFiles()), (std::vector<std::string>{"a.lst", "c.lst"}));
    // With no paths at all there is nothing to open, and the result is false.
    EXPECT_FALSE(model.openPaths({}));
}

// runInputs copies the window's choices into the run's inputs without checking them against the
// CSV.
TEST(Form1Model, RunInputsAreTheChoicesMade) {
    TempFolder dir;
    write_file(dir.file("data.csv"), "a,b,c\r\n");
    for (const char* name : {"one.lst", "two.lst", "three.lst"}) write_file(dir.file(name), "x\r\n");
    Form1Model model;
    ASSERT_TRUE(model.openFolder(dir.path()));
    // data.csv is the only CSV, so it is row 0.
    model.chooseCsv(0);
    model.setListChosen(row_of(model.listFiles(), "two.lst"), true);
    model.setListChosen(row_of(model.listFiles(), "three.lst"), true);
    // Untick column 1 of the three named columns.
    model.setColumnTicked(1, false);
    // Column 40 lies beyond the file's three fields, yet ticking it is kept and passed on.
    model.setColumnTicked(40, true);
    model.setHeaderOption(false);

    // The list entries are sorted one, three, two, so "two" and "three" are rows 2 and 1.
    const RunInputs inputs = model.runInputs();
    EXPECT_EQ(inputs.csvFolder, dir.path());
    EXPECT_EQ(inputs.csvFileName, "data.csv");
    EXPECT_EQ(inputs.listFolder, dir.path());
    // Every listed list file is passed on, each with its chosen flag, not only the chosen ones.
    ASSERT_EQ(inputs.listEntries.size(), 3u);
    EXPECT_EQ(inputs.listEntries[0].name, "one.lst");
    EXPECT_FALSE(inputs.listEntries[0].chosen);
    EXPECT_TRUE(inputs.listEntries[1].chosen);
    EXPECT_TRUE(inputs.listEntries[2].chosen);
    EXPECT_FALSE(inputs.headerOption);
    // The ticked columns in ascending order: 0 and 2 from the file, with 1 unticked, plus the
    // manually ticked 40.
    EXPECT_EQ(inputs.columns, test::columns_of({0, 2, 40}));
}

// A run writes one output per chosen list file, named after its stem, keeps the header and the
// rows that match, then refreshes the CSV list without losing the choices.
TEST(Form1Model, StartWritesTheOutputSaysSoAndListsItKeepingTheChoices) {
    TempFolder dir;
    // Rows 1 and 3 have the Tokyo city and row 2 does not, so the list's single entry should keep
    // two rows.
    write_file(dir.file("orders.csv"), test::crlf_lines({"no,city", "1," + Tokyo, "2,Osaka", "3," + Tokyo}));
    write_file(dir.file("tokyo.lst"), Tokyo + "\r\n");
    Form1Model model;
    ASSERT_TRUE(model.openFolder(dir.path()));
    model.chooseCsv(row_of(model.csvFiles(), "orders.csv"));
    model.setListChosen(row_of(model.listFiles(), "tokyo.lst"), true);
    unsigned told = 0;
    // The listener receives a bit mask of the parts that changed; ORing the bits together across
    // all calls lets the test check which parts were reported during the run.
    model.setListener([&](unsigned parts) { told |= parts; });

    EXPECT_EQ(model.start(), RunOutcome::Done);
    // The header line is kept and only rows 1 and 3 are written, in their original order.
    EXPECT_EQ(read_file(dir.file("tokyo.csv")), test::crlf_lines({"no,city", "1," + Tokyo, "3," + Tokyo}));
    // The status line reports the output path and the count of data rows, 2, with the header not
    // counted.
    EXPECT_EQ(model.status(), test::written_text(dir.file("tokyo.csv"), 2));
    // The new output shows up in the CSV list after the run, sorted among the existing files.
    EXPECT_EQ(shown(model.csvFiles()), (std::vector<std::string>{"orders.csv", "tokyo.csv"}));
    EXPECT_EQ(chosen(model.csvFiles()), std::vector<std::string>{"orders.csv"});
    EXPECT_EQ(chosen(model.listFiles()), std::vector<std::string>{"tokyo.lst"});
    // Only these three bits are required; other parts may be reported as well.
    EXPECT_EQ(told & (Form1Model::Status | Form1Model::CsvFiles | Form1Model::Running),
              Form1Model::Status | Form1Model::CsvFiles | Form1Model::Running);
}

// start checks for a chosen list file before a chosen CSV, so with neither chosen it names the
// list first.
TEST(Form1Model, StartWithoutChoicesSaysWhatIsMissing) {
    TempFolder dir;
    write_file(dir.file("orders.csv"), "a\r\n");
    write_file(dir.file("a.lst"), "a\r\n");
    Form1Model model;
    ASSERT_TRUE(model.openFolder(dir.path()));
    // Nothing is chosen, so the run fails on the list check.
    EXPECT_EQ(model.start(), RunOutcome::Failed);
    EXPECT_EQ(model.status(), run_message_text(RunMessage{.kind = RunMessage::Kind::NoListChosen}));
    model.setListChosen(0, true);
    // With a list chosen, the next missing piece is the CSV.
    EXPECT_EQ(model.start(), RunOutcome::Failed);
    EXPECT_EQ(model.status(), run_message_text(RunMessage{.kind = RunMessage::Kind::NoCsvChosen}));
}

// While a run is going, every user action on the model is ignored, and the choices the run started
// with survive it.
TEST(Form1Model, InputDuringARunIsDropped) {
    TempFolder dir;
    write_file(dir.file("orders.csv"), "a,b\r\nx,y\r\n");
    write_file(dir.file("other.csv"), "p,q,r\r\n");
    write_file(dir.file("a.lst"), "x\r\n");
    write_file(dir.file("b.lst"), "y\r\n");
    test::make_folder(dir.file("sub"));
    Form1Model model;
    // With the progress delay at zero, the repaint callback is expected to run at least once, even
    // for this two-line CSV.
    model.setProgressDelay(std::chrono::milliseconds(0));
    ASSERT_TRUE(model.openFolder(dir.path()));
    model.chooseCsv(row_of(model.csvFiles(), "orders.csv"));
    model.setListChosen(row_of(model.listFiles(), "a.lst"), true);

    int repaints = 0;
    // The callback given to start stands for the window repainting during the run; the test
    // performs user input from inside it.
    const RunOutcome outcome = model.start([&] {
        ++repaints;
        // The flag is already set when the callback runs, which is what makes the calls below be
        // dropped.
        EXPECT_TRUE(model.running());
        // What a user does while the run repaints the window.
        model.chooseCsv(row_of(model.csvFiles(), "other.csv"));
        model.setListChosen(row_of(model.listFiles(), "b.lst"), true);
        model.setColumnTicked(0, false);
        model.setHeaderOption(false);
        // Opening a folder during the run is refused and returns false.
        EXPECT_FALSE(model.openFolder(dir.file("sub")));
        // Paths dropped on the window are refused the same way.
        EXPECT_FALSE(model.openPaths({dir.file("other.csv"), dir.file("b.lst")}));  // dropped on the window
        // A nested start returns Done without writing anything: no b.csv appears, and the status
        // is the outer run's result.
        EXPECT_EQ(model.start(), RunOutcome::Done);
    });
    EXPECT_EQ(outcome, RunOutcome::Done);
    EXPECT_GT(repaints, 0);
    EXPECT_FALSE(model.running());
    // After the run, the folder, the chosen CSV and list, the first column's tick and the header
    // option are all as they were before it started.
    EXPECT_EQ(model.folder(), dir.path());
    EXPECT_EQ(chosen(model.csvFiles()), std::vector<std::string>{"orders.csv"});
    EXPECT_EQ(chosen(model.listFiles()), std::vector<std::string>{"a.lst"});
    EXPECT_TRUE(model.columns()[0].ticked);
    EXPECT_TRUE(model.headerOption());
    EXPECT_FALSE(test::exists(dir.file("b.csv")));
    // The status reports a.csv with its one matching row, from the outer run.
    EXPECT_EQ(model.status(), test::written_text(dir.file("a.csv"), 1));
}

// One pass writes every list file's output: a run stopped in the middle of it
// removes them all, and every old output stays as it was.
TEST(Form1Model, StoppingARunRemovesTheOutputsBeingWrittenAndKeepsTheOldOnes) {
    // The run is stopped from the progress callback once the first progress message appears; the
    // new outputs must then vanish and the older files be untouched.
    TempFolder dir;
    // Several blocks of the CSV, so that the pass goes on after the stop.
    std::string csv = "h\r\n";
    // 400,000 lines of six bytes each give about 2.4 MB after the header, enough for the run to
    // read more than one block.
    for (int i = 0; i < 400000; ++i) csv += "line\r\n";
    write_file(dir.file("orders.csv"), csv);
    // Each list holds "line", so every data row matches both lists and each complete output equals
    // the whole CSV.
    for (const char* list : {"a.lst", "b.lst"}) write_file(dir.file(list), "line\r\n");
    // Old outputs with different content, so any overwrite would show.
    write_file(dir.file("a.csv"), "old a\r\n");
    write_file(dir.file("b.csv"), "old b\r\n");
    Form1Model model;
    model.setProgressDelay(std::chrono::milliseconds(0));
    ASSERT_TRUE(model.openFolder(dir.path()));
    model.chooseCsv(row_of(model.csvFiles(), "orders.csv"));
    // One flag per listed row: a.lst and b.lst are both chosen.
    model.setListsChosen({true, true});

    // The user closes the window once the pass has begun.
    const RunOutcome outcome = model.start([&] {
        // The progress message names the first list file and the count of list files, so its
        // appearance marks that the pass over the CSV has begun.
        if (model.status().find("a.lst など 2個のリストファイルを処理中") != std::string::npos) model.stopRun();
    });
    // A stopped run reports Stopped, not Failed.
    EXPECT_EQ(outcome, RunOutcome::Stopped);
    EXPECT_FALSE(model.running());
    EXPECT_EQ(read_file(dir.file("a.csv")), "old a\r\n");
    EXPECT_EQ(read_file(dir.file("b.csv")), "old b\r\n");
    std::vector<std::string> names;
    // Only the five files that existed before the run remain, so no partial output or temporary
    // file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(test::fs_path(dir.path())))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.csv", "a.lst", "b.csv", "b.lst", "orders.csv"}));

    // Outside a run there is nothing to stop.
    model.stopRun();
    EXPECT_EQ(model.start(), RunOutcome::Done);
    // Every row, header included, matched both lists, so each new output is as large as the CSV.
    EXPECT_EQ(read_file(dir.file("a.csv")).size(), csv.size());
    EXPECT_EQ(read_file(dir.file("b.csv")).size(), csv.size());
}

// Reads the first tick flags, from box 0 up; the caller must not ask for more boxes than there
// are.
std::vector<bool> ticks(const Form1Model& model, int columns) {
    std::vector<bool> ticked;
    for (int c = 0; c < columns; ++c) ticked.push_back(model.columns()[static_cast<std::size_t>(c)].ticked);
    return ticked;
}

// A folder with orders.csv chosen (its column b unticked), a.lst and b.lst
// chosen, then changed on disk as another program would change it and read
// again: what is there shows, the choices that still exist stay, and only
// the parts that changed are told.
TEST(Form1Model, RefreshShowsWhatIsThereNowAndKeepsTheChoicesThatStillExist) {
    // Each case describes one change on disk, followed by the lists, choices, captions and ticks
    // that refresh should show, and exactly which part bits it reports.
    struct Case {
        const char* what;
        std::function<void(const TempFolder&)> change;
        std::vector<std::string> lists;        // listed after the refresh
        std::vector<std::string> chosenLists;  // chosen after it
        std::vector<std::string> chosenCsv;
        std::vector<std::string> captions;     // of the first four boxes
        std::vector<bool> ticked;              // of the first four boxes
        unsigned told;
    };
    // The captions of the first four boxes for header a,b,c; the fourth box is blank.
    const std::vector<std::string> abc = {"a", "b", "c", ""};
    // Column b was unticked during set-up; the fourth box was never ticked.
    const std::vector<bool> bUnticked = {true, false, true, false};
    const Case cases[] = {
        {"nothing changed", [](const TempFolder&) {}, {"a.lst", "b.lst", "c.lst"}, {"a.lst", "b.lst"}, {"orders.csv"}, abc,
         bUnticked, 0},
        {"a list file saved meanwhile", [](const TempFolder& d) { write_file(d.file("new.lst"), "x\r\n"); },
         {"a.lst", "b.lst", "c.lst", "new.lst"}, {"a.lst", "b.lst"}, {"orders.csv"}, abc, bUnticked, Form1Model::ListFiles},
        {"a chosen list file removed", [](const TempFolder& d) { test::remove_file(d.file("b.lst")); }, {"a.lst", "c.lst"},
         {"a.lst"}, {"orders.csv"}, abc, bUnticked, Form1Model::ListFiles},
        {"a chosen list file renamed", [](const TempFolder& d) {
             // A rename is treated as removing a.lst and adding z.lst: z.lst is listed but not
             // chosen.
             std::filesystem::rename(test::fs_path(d.file("a.lst")), test::fs_path(d.file("z.lst")));
         },
         {"b.lst", "c.lst", "z.lst"}, {"b.lst"}, {"orders.csv"}, abc, bUnticked, Form1Model::ListFiles},
        // The boxes keep what they show, as when the CSV is unchosen.
        {"the chosen CSV removed", [](const TempFolder& d) { test::remove_file(d.file("orders.csv")); },
         {"a.lst", "b.lst", "c.lst"}, {"a.lst", "b.lst"}, {}, abc, bUnticked, Form1Model::CsvFiles},
        {"a CSV written beside it", [](const TempFolder& d) { write_file(d.file("more.csv"), "m\r\n"); },
         {"a.lst", "b.lst", "c.lst"}, {"a.lst", "b.lst"}, {"orders.csv"}, abc, bUnticked, Form1Model::CsvFiles},
        {"a column named anew is ticked", [](const TempFolder& d) { write_file(d.file("orders.csv"), "a,b,c,d\r\n"); },
         {"a.lst", "b.lst", "c.lst"}, {"a.lst", "b.lst"}, {"orders.csv"}, {"a", "b", "c", "d"}, {true, false, true, true},
         Form1Model::Columns},
        {"a column renamed keeps its tick", [](const TempFolder& d) { write_file(d.file("orders.csv"), "a,B2,c\r\n"); },
         {"a.lst", "b.lst", "c.lst"}, {"a.lst", "b.lst"}, {"orders.csv"}, {"a", "B2", "c", ""}, bUnticked,
         Form1Model::Columns},
        {"columns no longer named go blank and unticked", [](const TempFolder& d) { write_file(d.file("orders.csv"), "a\r\n"); },
         {"a.lst", "b.lst", "c.lst"}, {"a.lst", "b.lst"}, {"orders.csv"}, {"a", "", "", ""}, {true, false, false, false},
         Form1Model::Columns},
        {"a subfolder made", [](const TempFolder& d) { test::make_folder(d.file("sub")); }, {"a.lst", "b.lst", "c.lst"},
         {"a.lst", "b.lst"}, {"orders.csv"}, abc, bUnticked, Form1Model::Folders},
    };
    // Each case starts in a fresh folder, so changes from one case cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        write_file(dir.file("orders.csv"), "a,b,c\r\n1,2,3\r\n");
        for (const char* name : {"a.lst", "b.lst", "c.lst"}) write_file(dir.file(name), "x\r\n");
        Form1Model model;
        ASSERT_TRUE(model.openFolder(dir.path()));
        model.chooseCsv(row_of(model.csvFiles(), "orders.csv"));
        // Unticks column b so the cases can show whether a manual tick survives a refresh.
        model.setColumnTicked(1, false);
        // The range is inclusive, so rows 0 and 1 are chosen: a.lst and b.lst.
        model.setListRangeChosen(0, 1, true);
        unsigned told = 0;
        // The listener is set after the set-up, so told holds only what the refresh reports.
        model.setListener([&](unsigned parts) { told |= parts; });

        c.change(dir);
        model.refresh();
        EXPECT_EQ(shown(model.listFiles()), c.lists);
        EXPECT_EQ(chosen(model.listFiles()), c.chosenLists);
        EXPECT_EQ(chosen(model.csvFiles()), c.chosenCsv);
        // The chosen row must agree with the chosen flag; when the CSV is gone the row goes back
        // to -1.
        EXPECT_EQ(model.chosenCsvRow(), c.chosenCsv.empty() ? -1 : row_of(model.csvFiles(), c.chosenCsv.front()));
        std::vector<std::string> captions;
        for (int col = 0; col < 4; ++col) captions.push_back(model.columns()[static_cast<std::size_t>(col)].caption);
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(ticks(model, 4), c.ticked);
        // The reported parts must equal the expected bits exactly: an unchanged part must not be
        // reported.
        EXPECT_EQ(told, c.told);
        // What a run is given is what the lists show.
        EXPECT_EQ(model.runInputs().csvFileName, c.chosenCsv.empty() ? "" : c.chosenCsv.front());
    }
}

// If the current folder has been deleted, refresh moves up to the nearest parent that still
// exists, without a failure message.
TEST(Form1Model, RefreshOfAFolderRemovedShowsTheNearestFolderAboveIt) {
    TempFolder dir;
    test::make_folder(dir.file("a"));
    test::make_folder(dir.file("a/b"));
    write_file(dir.file("a/x.lst"), "x\r\n");
    Form1Model model;
    ASSERT_TRUE(model.openFolder(dir.file("a/b")));
    // The folder is removed through the library, as another program might remove it.
    std::filesystem::remove_all(test::fs_path(dir.file("a/b")));
    model.refresh();
    EXPECT_EQ(model.folder(), dir.file("a"));
    EXPECT_EQ(shown(model.listFiles()), std::vector<std::string>{"x.lst"});
    // Falling back to the parent is not treated as a failure, so the status line stays empty.
    EXPECT_EQ(model.status(), "");
}

// The model remembers the choices per folder: going back restores the CSV, the ticks and the list
// choices whose files still exist.
TEST(Form1Model, AFolderLeftAndShownAgainHasItsChoicesThatStillExist) {
    TempFolder dir;
    test::make_folder(dir.file("other"));
    write_file(dir.file("orders.csv"), "a,b,c\r\n");
    write_file(dir.file("other/p.csv"), "p,q\r\n");
    for (const char* name : {"a.lst", "b.lst", "c.lst"}) write_file(dir.file(name), "x\r\n");
    Form1Model model;
    ASSERT_TRUE(model.openFolder(dir.path()));
    model.chooseCsv(row_of(model.csvFiles(), "orders.csv"));
    // Unticks column c, so the restored ticks can be told apart from a fresh read, which would
    // tick all three.
    model.setColumnTicked(2, false);
    // a.lst and c.lst are chosen and b.lst is not.
    model.setListsChosen({true, false, true});

    ASSERT_TRUE(model.openFolder(dir.file("other")));
    // Choices made in one folder do not carry over to another.
    EXPECT_EQ(chosen(model.listFiles()), std::vector<std::string>{});
    model.chooseCsv(0);
    EXPECT_EQ(model.columns()[0].caption, "p");
    // c.lst disappears while the other folder is shown, so only a.lst can be restored.
    test::remove_file(dir.file("c.lst"));  // gone while the other folder was shown

    ASSERT_TRUE(model.openFolder(dir.path()));
    EXPECT_EQ(chosen(model.csvFiles()), std::vector<std::string>{"orders.csv"});
    EXPECT_EQ(chosen(model.listFiles()), std::vector<std::string>{"a.lst"});
    EXPECT_EQ(model.columns()[0].caption, "a");
    // Columns a and b stay ticked, c stays unticked as set by hand, and the blank fourth box is
    // unticked.
    EXPECT_EQ(ticks(model, 4), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(model.runInputs().csvFileName, "orders.csv");

    // And the other folder's CSV, once more.
    ASSERT_TRUE(model.openFolder(dir.file("other")));
    EXPECT_EQ(chosen(model.csvFiles()), std::vector<std::string>{"p.csv"});
    EXPECT_EQ(model.columns()[1].caption, "q");
}

// Ranges are inclusive at both ends and clipped to the existing rows; a range whose start is past
// its end does nothing.
TEST(Form1Model, ListFilesChosenByRangesChangeOnlyTheirRows) {
    TempFolder dir;
    for (int i = 0; i < 6; ++i) write_file(dir.file("l" + std::to_string(i) + ".lst"), "x\r\n");
    Form1Model model;
    ASSERT_TRUE(model.openFolder(dir.path()));
    unsigned told = 0;
    model.setListener([&](unsigned parts) { told |= parts; });
    // Clipped to rows 0 to 2.
    model.setListRangeChosen(-3, 2, true);  // clipped to the rows there are
    // Clipped to rows 4 and 5.
    model.setListRangeChosen(4, 99, true);
    // Unchooses row 1, so the rows chosen are 0, 2, 4 and 5.
    model.setListRangeChosen(1, 1, false);
    model.setListRangeChosen(3, 2, true);  // empty: nothing
    EXPECT_EQ(chosen(model.listFiles()), (std::vector<std::string>{"l0.lst", "l2.lst", "l4.lst", "l5.lst"}));
    // Only the list-choices bit is reported: the lists themselves did not change.
    EXPECT_EQ(told, Form1Model::ListChoices);
}

// A message that a choice failed stays only until a later choice succeeds; a
// run's result stays.
TEST(Form1Model, AFailedChoicesMessageGoesWhenALaterChoiceSucceeds) {
    // Each case triggers a failure message, then performs a second action; the outcome records
    // whether the message is cleared, kept or replaced.
    struct Case {
        const char* what;
        std::function<void(Form1Model&, const TempFolder&)> fail;
        std::function<void(Form1Model&, const TempFolder&)> then;
        enum { Cleared, Kept, Replaced } status;  // what the first message becomes
    };
    // Returns an action that chooses the named CSV; the name pointer must outlive the action,
    // which holds for string literals.
    auto choose = [](const char* name) {
        return [name](Form1Model& model, const TempFolder&) { model.chooseCsv(row_of(model.csvFiles(), name)); };
    };
    // Writes a CSV, refreshes so it is listed, deletes it, then chooses its still-listed row, so
    // that choosing fails.
    auto chooseGone = [](Form1Model& model, const TempFolder& d) {
        write_file(d.file("gone.csv"), "g\r\n");
        model.refresh();
        test::remove_file(d.file("gone.csv"));
        model.chooseCsv(row_of(model.csvFiles(), "gone.csv"));
    };
    // The fake drive list below includes this path, but the folder does not exist, so choosing it
    // fails.
    auto unreadyDrive = [](Form1Model& model, const TempFolder& d) { model.chooseDrive(d.file("unplugged")); };
    auto missingFolder = [](Form1Model& model, const TempFolder& d) { model.openFolder(d.file("missing")); };
    auto openSub = [](Form1Model& model, const TempFolder& d) { model.openFolder(d.file("sub")); };
    // Leaves a run's result in the status line; the case then expects a later choice to keep it.
    auto run = [](Form1Model& model, const TempFolder&) {
        model.chooseCsv(row_of(model.csvFiles(), "orders.csv"));
        model.setListChosen(0, true);
        model.start();
    };
    // A UTF-16 choice replaces the message with its own; any successful choice clears a failure
    // message; a run's result survives a later choice.
    const Case cases[] = {
        {"a CSV that cannot be opened, then one named", chooseGone, choose("orders.csv"), Case::Cleared},
        {"a CSV that cannot be opened, then none", chooseGone, [](Form1Model& m, const TempFolder&) { m.chooseCsv(-1); },
         Case::Cleared},
        {"a CSV that cannot be opened, then a UTF-16 one", chooseGone, choose("utf16.csv"), Case::Replaced},
        {"a drive not ready, then a CSV named", unreadyDrive, choose("orders.csv"), Case::Cleared},
        {"a drive not ready, then a folder", unreadyDrive, openSub, Case::Cleared},
        {"a folder that cannot be opened, then a CSV named", missingFolder, choose("orders.csv"), Case::Cleared},
        {"a run's result, then a CSV named", run, choose("orders.csv"), Case::Kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        test::make_folder(dir.file("sub"));
        write_file(dir.file("orders.csv"), "no,city\r\n1,x\r\n");
        // Ten bytes: a byte-order mark and two-byte characters, so this file is read as UTF-16 and
        // refused.
        write_file(dir.file("utf16.csv"), std::string("\xFF\xFEn\0o\0\r\0\n\0", 10));
        write_file(dir.file("a.lst"), "x\r\n");
        // Three drives: the real root, the temporary folder and a path that does not exist.
        FileSystemWithDrives fs({native_file_system().rootOf(dir.path()), dir.path(), dir.file("unplugged")});
        Form1Model model(fs);
        ASSERT_TRUE(model.openFolder(dir.path()));
        c.fail(model, dir);
        // Captured so the second action's effect on the message can be compared.
        const std::string failed = model.status();
        ASSERT_NE(failed, "");
        c.then(model, dir);
        switch (c.status) {
        case Case::Cleared: EXPECT_EQ(model.status(), ""); break;
        case Case::Kept: EXPECT_EQ(model.status(), failed); break;
        case Case::Replaced:
            EXPECT_NE(model.status(), failed);
            EXPECT_NE(model.status(), "");
            break;
        }
    }
}

// A StatusLine carries byte offsets into its text that delimit the path it names, with the path in
// its decoded form, so a window can set it apart.
TEST(StatusLine, KnowsWhereThePathItNamesStands) {
    struct Case {
        StatusLine line;
        std::string path;  // "" for none
    };
    // The output name is in CP932 bytes; the offsets must cover the decoded text that appears in
    // the line.
    const std::string output = "/d/" + Tokyo + ".csv";
    const Case cases[] = {
        {run_message_line({.kind = RunMessage::Kind::CannotCreate, .path = output, .cause = ErrorCause::errno_value(EACCES)}),
         "/d/東京.csv"},
        {run_message_line({.kind = RunMessage::Kind::Written, .path = output, .count = 3}), "/d/東京.csv"},
        {cannot_open_folder_line("/d/" + Tokyo), "/d/東京"},
        {progress_line({"/d/a.lst", 1, 2, 3}), "/d/a.lst"},
        {run_message_line({.kind = RunMessage::Kind::NoCsvChosen}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.text);
        // The offsets are byte positions into the UTF-8 text, so the substring between them is the
        // decoded path.
        EXPECT_EQ(c.line.text.substr(c.line.pathStart, c.line.pathEnd - c.line.pathStart), c.path);
        if (c.path.empty()) {
            // A line that names no path has equal offsets, so the substring is empty.
            EXPECT_EQ(c.line.pathStart, c.line.pathEnd);
        }
    }
}

// The drive list is fetched once by the time the first folder is open, not again on folder
// changes, and again when the drive list is opened.
TEST(Form1Model, DrivesAreReadWhenMadeAndWhenTheDriveListOpensNotOnAFolderChange) {
    TempFolder dir;
    test::make_folder(dir.file("a"));
    FileSystemWithDrives fs({native_file_system().rootOf(dir.path())});
    Form1Model model(fs);
    ASSERT_TRUE(model.openFolder(dir.path()));
    ASSERT_TRUE(model.openFolder(dir.file("a")));
    // Two folder opens, but only one read.
    EXPECT_EQ(fs.drivesRead, 1);
    // Opening the drive list fetches the drives anew.
    model.listDrives();
    EXPECT_EQ(fs.drivesRead, 2);
}

// Each drive remembers the last folder shown on it; choosing the drive goes back there, or to the
// drive's root if that folder is gone.
TEST(Form1Model, EachDriveShowsAgainTheFolderLastShownOnIt) {
    TempFolder dir;
    // Two plain folders stand in for drives through the fake drive list.
    const std::string driveA = dir.file("a"), driveB = dir.file("b");
    for (const char* folder : {"a", "a/deep", "b", "b/gone"}) test::make_folder(dir.file(folder));
    FileSystemWithDrives fs({native_file_system().rootOf(dir.path()), driveA, driveB});
    Form1Model model(fs);
    ASSERT_TRUE(model.openFolder(dir.file("a/deep")));
    // The drive of a folder is the drive whose path contains it, here driveA rather than the
    // file-system root, which also contains it.
    EXPECT_EQ(model.drive(), driveA);
    // The folder tree starts at the drive, not at the file-system root.
    EXPECT_EQ(model.folderEntries().front().path, driveA);  // the list starts at the drive's root

    // driveB has not been shown yet, so choosing it opens its root.
    model.chooseDrive(driveB);
    EXPECT_EQ(model.folder(), driveB);
    ASSERT_TRUE(model.openFolder(dir.file("b/gone")));
    model.chooseDrive(driveA);
    // Returning to driveA reopens its deep folder.
    EXPECT_EQ(model.folder(), dir.file("a/deep"));
    EXPECT_EQ(model.drive(), driveA);

    // A folder removed meanwhile gives way to its drive's root.
    std::filesystem::remove(test::fs_path(dir.file("b/gone")));
    // The remembered folder no longer exists, so the drive's root is shown.
    model.chooseDrive(driveB);
    EXPECT_EQ(model.folder(), driveB);
}

// Choosing a drive that cannot be opened keeps both the folder and the drive shown, and reports
// the failure.
TEST(Form1Model, ADriveThatCannotBeOpenedSaysSoAndTheDriveOfTheFolderShownStays) {
    TempFolder dir;
    test::make_folder(dir.file("a"));
    const std::string missing = dir.file("unplugged");
    FileSystemWithDrives fs({native_file_system().rootOf(dir.path()), dir.file("a"), missing});
    Form1Model model(fs);
    ASSERT_TRUE(model.openFolder(dir.file("a")));
    model.chooseDrive(missing);
    EXPECT_EQ(model.folder(), dir.file("a"));
    // The drive stays driveA, the folder "a", not the missing one.
    EXPECT_EQ(model.drive(), dir.file("a"));
    EXPECT_EQ(model.status(), "フォルダー " + missing + " を開けません。");
}

// stepToDrive gets the row the key moved to; when that drive is not ready, the model moves on past
// it in the same direction.
TEST(Form1Model, KeysOnTheClosedDriveListPassOverDrivesThatAreNotReady) {
    TempFolder dir;
    for (const char* folder : {"a", "b", "c"}) test::make_folder(dir.file(folder));
    const std::string a = dir.file("a"), b = dir.file("b"), c = dir.file("c");
    const std::string notReady = dir.file("no-disc"), alsoNotReady = dir.file("no-card");
    // Rows: 0 a, 1 not ready, 2 b, 3 not ready, 4 c.
    FileSystemWithDrives fs({a, notReady, b, alsoNotReady, c});
    Form1Model model(fs);
    ASSERT_TRUE(model.openFolder(a));
    // Row 1 is not ready, so the step continues down to b at row 2.
    model.stepToDrive(1);  // ↓ from a
    EXPECT_EQ(model.drive(), b);
    EXPECT_EQ(model.folder(), b);
    // Row 3 is not ready; the next row down is c.
    model.stepToDrive(3);  // ↓ from b
    EXPECT_EQ(model.drive(), c);
    // Moving up from c at row 4 to row 3 skips it and lands on b.
    model.stepToDrive(3);  // ↑ from c
    EXPECT_EQ(model.drive(), b);
    model.stepToDrive(1);  // ↑ from b
    EXPECT_EQ(model.drive(), a);
    // Drives passed over are not reported as failures.
    EXPECT_EQ(model.status(), "");  // passed over, not chosen: nothing to say

    // End onto the last drive, not ready: the nearest ready one back toward the drive shown.
    FileSystemWithDrives lastNotReady({a, b, notReady});
    Form1Model atEnd(lastNotReady);
    ASSERT_TRUE(atEnd.openFolder(a));
    // From a, End goes to row 2, which is not ready, so the model steps back to b, the nearest
    // ready drive on the way to a.
    atEnd.stepToDrive(2);
    EXPECT_EQ(atEnd.drive(), b);
    // No ready drive past the one shown: it stays, and the list is told to show it again.
    ASSERT_TRUE(atEnd.openFolder(b));
    unsigned told = 0;
    atEnd.setListener([&](unsigned parts) { told |= parts; });
    // From b, no drive beyond it is ready, so b stays.
    atEnd.stepToDrive(2);
    EXPECT_EQ(atEnd.drive(), b);
    EXPECT_EQ(atEnd.folder(), b);
    // The Drive bit is still reported so the list can show b again after the key moved its row.
    EXPECT_TRUE(told & Form1Model::Drive);
    EXPECT_EQ(atEnd.status(), "");
}

// The percentage is read bytes over total bytes, rounded down, capped at 100, and 0 when the total
// is 0.
TEST(Form1Model, ProgressTellsTheListFileAndTheShareOfTheCsvRead) {
    struct Case {
        std::uint64_t read, total;
        const char* percent;
    };
    // 429 of 1000 gives 42% (rounded down); 1500 of 1000 is capped at 100%; a total of 0 gives 0%
    // instead of dividing by zero; 3·2^32 of 4·2^32 gives 75%, so values above 32 bits are
    // handled.
    for (const Case& c : {Case{0, 1000, "0%"}, Case{429, 1000, "42%"}, Case{1500, 1000, "100%"}, Case{0, 0, "0%"},
                          Case{std::uint64_t{3} << 32, std::uint64_t{4} << 32, "75%"}}) {
        // The path is decoded in the text.
        EXPECT_EQ(progress_text({"/" + Tokyo + "/A.lst", c.read, c.total}), std::string("/東京/A.lst を処理中… ") + c.percent);
    }
    // With '\\' as the separator, the path is built with backslashes; 1 of 2 is 50%.
    EXPECT_EQ(progress_text({"C:\\" + Tokyo + "\\A.lst", 1, 2}, '\\'), "C:\\東京\\A.lst を処理中… 50%");
}

// Each line of the table gives device, mount point, type and options; only user disks and network
// shares are kept, with the octal escape \040 turned into a space.
TEST(MountTable, TheUsersDisksAndSharesAreDrivesTheSystemsAreasAreNot) {
    const std::string table =
        "/dev/sda1 / ext4 rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sdb1 /media/me/USB\\040STICK vfat rw 0 0\n"
        "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
        "server:/x /mnt/nfs nfs4 rw 0 0\n"
        "/dev/sdc1 /boot/efi vfat rw 0 0\n"
        "/dev/sdd1 /run/media/me/CARD exfat rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "//host/share /mnt/Share cifs rw 0 0\n";
    // proc, squashfs, /boot/efi and tmpfs are dropped. The expected order is neither the table's
    // order nor byte order, since /mnt/nfs comes before /mnt/Share.
    EXPECT_EQ(browsable_mount_points(table),
              (std::vector<std::string>{"/", "/media/me/USB STICK", "/mnt/nfs", "/mnt/Share", "/run/media/me/CARD"}));
}

#ifdef _WIN32
// Cleaning a path upper-cases the drive letter, uses backslashes, resolves ".." and drops a
// trailing separator except on a root; the parent of a root is the root itself.
TEST(WindowsPaths, RootsParentsAndNames) {
    const FileSystem& fs = native_file_system();
    EXPECT_EQ(fs.cleanAbsolutePath("c:/data/x/../y/"), "C:\\data\\y");
    EXPECT_EQ(fs.cleanAbsolutePath("C:\\"), "C:\\");
    EXPECT_EQ(parent_folder(fs, "C:\\data\\y"), "C:\\data");
    EXPECT_EQ(parent_folder(fs, "C:\\data"), "C:\\");
    EXPECT_EQ(parent_folder(fs, "C:\\"), "C:\\");
    EXPECT_EQ(last_name(fs, "C:\\data"), "data");
    // A UNC path's root is the server and share, with a trailing separator.
    EXPECT_EQ(fs.rootOf("\\\\server\\share\\a"), "\\\\server\\share\\");
    EXPECT_EQ(path_in_folder(fs, "C:\\", "a.csv"), "C:\\a.csv");
    const std::vector<std::string> drives = fs.drives();
    EXPECT_FALSE(drives.empty());
    // C:\data is on the C: root drive, which is taken from the real drive list.
    EXPECT_EQ(drive_of_folder(fs, drives, "C:\\data"), "C:\\");
    // Handed over with the \\?\ prefix: kept and shown without it.
    EXPECT_EQ(fs.cleanAbsolutePath("\\\\?\\C:\\data\\x\\..\\y"), "C:\\data\\y");
    EXPECT_EQ(fs.cleanAbsolutePath("\\\\?\\UNC\\server\\share\\a"), "\\\\server\\share\\a");
    EXPECT_EQ(fs.cleanAbsolutePath("\\\\?\\c:\\"), "C:\\");
}

// Files and folders made as another program may make them, through the
// prefixed path that keeps a name ending in a dot or a space whole.
std::wstring whole_path(const std::string& absolute) { return wide_of("\\\\?\\" + absolute); }

// Writes through the prefixed path so Win32 keeps a trailing dot or space; CREATE_ALWAYS replaces
// any existing file.
void write_whole(const std::string& path, std::string_view bytes) {
    const HANDLE file = CreateFileW(whole_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // Without a handle there is nothing to write, so the test stops here.
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// Reads through the prefixed path and returns a marker text when the file cannot be opened, so a
// comparison shows that case plainly.
std::string read_whole(const std::string& path) {
    const HANDLE file = CreateFileW(whole_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(cannot be opened)";
    std::string bytes(4096, '\0');
    DWORD read = 0;
    // One read of at most 4096 bytes, enough for the small outputs compared here.
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    // Trims the buffer to the bytes actually read.
    bytes.resize(read);
    return bytes;
}

// The folders "a." and "b " of a test folder, their files removed with them
// whatever the test's end (TempFolder's removal would cut their names).
struct FoldersWithCutNames {
    // The folders are removed inside this temporary folder.
    const TempFolder& dir;
    std::vector<std::string> names = {"a.", "b "};
    // Deletes the three files the test may leave in each folder, then the folder itself, all
    // through prefixed paths; this runs even when an ASSERT returns early.
    ~FoldersWithCutNames() {
        for (const std::string& name : names) {
            for (const char* file : {"orders.csv", "tokyo.lst", "tokyo.csv"}) DeleteFileW(whole_path(dir.file(name) + "\\" + file).c_str());
            RemoveDirectoryW(whole_path(dir.file(name)).c_str());
        }
    }
};

// Folders whose names end in a dot or a space must be listed, opened, read, written to and
// refreshed under their exact names.
TEST(WindowsPaths, FoldersWhoseNamesEndInADotOrASpaceOpenListAndRun) {
    TempFolder dir;
    // Created before the folders, so its destructor cleans up however the test ends.
    const FoldersWithCutNames made{dir};
    const std::vector<std::string>& names = made.names;
    for (const std::string& name : names) {
        const std::string folder = dir.file(name);
        // Created through the prefixed path, since without it Win32 would cut off the trailing dot
        // or space.
        ASSERT_TRUE(CreateDirectoryW(whole_path(folder).c_str(), nullptr)) << folder;
        // The CSV has the Order_Number and Customer header and two rows, of which only row 1
        // matches tokyo.lst.
        write_whole(folder + "\\orders.csv", Order_Number + "," + Customer + "\r\n1," + Tokyo + "\r\n2,x\r\n");
        write_whole(folder + "\\tokyo.lst", Tokyo + "\r\n");
    }
    // Without the prefix, "a" does not exist, proving the folder really is named "a." and not "a".
    ASSERT_EQ(GetFileAttributesW(wide_of(dir.file("a")).c_str()), INVALID_FILE_ATTRIBUTES);  // not "a" itself

    Form1Model model;
    ASSERT_TRUE(model.openFolder(dir.path()));
    std::vector<std::string> listed;
    // Subfolders are the rows shown closed; the path rows are open.
    for (const FolderListEntry& entry : model.folderEntries()) {
        if (!entry.open) listed.push_back(entry.text);
    }
    // "a." sorts before "b ", and both keep their trailing character.
    EXPECT_EQ(listed, names);
    for (const std::string& name : names) {
        SCOPED_TRACE("'" + name + "'");
        const std::string folder = dir.file(name);
        ASSERT_TRUE(model.openFolder(folder)) << model.status();
        EXPECT_EQ(model.folder(), folder);
        // The current folder's row shows the name with its trailing character.
        EXPECT_EQ(model.folderEntries()[static_cast<std::size_t>(model.currentFolderRow())].text, name);
        EXPECT_EQ(shown(model.csvFiles()), std::vector<std::string>{"orders.csv"});
        EXPECT_EQ(shown(model.listFiles()), std::vector<std::string>{"tokyo.lst"});
        model.chooseCsv(0);
        // The second header field decodes to the Customer text.
        EXPECT_EQ(model.columns()[1].caption, "顧客");
        model.setListChosen(0, true);
        EXPECT_EQ(model.start(), RunOutcome::Done);
        // The status names the output inside the folder, trailing character included.
        EXPECT_EQ(model.status(), folder + "\\tokyo.csvへ 1件　出力しました。");
        // Only the header and row 1 match the list.
        EXPECT_EQ(read_whole(folder + "\\tokyo.csv"), Order_Number + "," + Customer + "\r\n1," + Tokyo + "\r\n");
        // Read again, it is still there: it is not "gone".
        model.refresh();
        EXPECT_EQ(model.folder(), folder);
        EXPECT_EQ(shown(model.csvFiles()), (std::vector<std::string>{"orders.csv", "tokyo.csv"}));
    }

    // Handed over with the prefix: the folder shows without it, on its drive, its CSV chosen.
    Form1Model handed;
    // The prefixed paths are cleaned: the folder shows without the prefix, the drive is the root
    // of the temporary folder, and the CSV and list file are chosen.
    ASSERT_TRUE(handed.openPaths({"\\\\?\\" + dir.file("a.") + "\\orders.csv", "\\\\?\\" + dir.file("a.") + "\\tokyo.lst"}));
    EXPECT_EQ(handed.folder(), dir.file("a."));
    EXPECT_EQ(handed.drive(), native_file_system().rootOf(dir.path()));
    EXPECT_EQ(handed.folderEntries().front().path, handed.drive());
    EXPECT_EQ(chosen(handed.csvFiles()), std::vector<std::string>{"orders.csv"});
    EXPECT_EQ(chosen(handed.listFiles()), std::vector<std::string>{"tokyo.lst"});
    // A prefixed folder path alone opens that folder.
    ASSERT_TRUE(handed.openPaths({"\\\\?\\" + dir.path()}));
    EXPECT_EQ(handed.folder(), dir.path());
}
#endif

}  // namespace
}  // namespace tovrik::form
