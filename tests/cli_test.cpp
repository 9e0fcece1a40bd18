// The command-line tool tovrik-extract, run as its own process: arguments,
// status texts on standard output, usage on standard error, exit status.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/test_support.h"

// The program must declare environ itself; run_cli copies it into the child's environment.
extern char** environ;

namespace tovrik {
namespace {

using test::crlf_lines;
using test::folder_entries;
using test::read_file;
using test::written_text;
using Names = std::vector<std::string>;

// Holds what one run of the tool left behind: its exit status and everything it wrote to standard
// output and standard error.
struct CliResult {
    int exitStatus = -1;  // -1: did not exit normally
    std::string out;
    std::string err;
};

// Runs the tool in folder cwd with LC_ALL=C.UTF-8, stdin from /dev/null.
CliResult run_cli(const std::vector<std::string>& args, const std::string& cwd) {
    // Output goes to files rather than pipes, so the child never blocks on a full pipe while the
    // parent waits. The folder lives until run_cli returns, after both files are read.
    test::TempFolder captures;
    const std::string outPath = captures.file("out"), errPath = captures.file("err");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The folder change happens only in the child through the file actions, so the test process
    // keeps its own current folder. This action is a non-portable extension.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    std::vector<std::string> argStrings{TOVRIK_EXTRACT_BIN};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers point into argStrings, which must outlive posix_spawn; both are locals of this
    // function.
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Every variable starting with LC_ or LANG is dropped, so LC_ALL=C.UTF-8 is the only locale
    // setting the tool sees. For example, LANG=ja_JP.UTF-8 and LC_ALL=C are left out, while PATH
    // is kept. rfind(prefix, 0) is a prefix test.
    std::vector<std::string> envStrings{"LC_ALL=C.UTF-8"};
    for (char** e = environ; *e; ++e) {
        std::string var = *e;
        if (var.rfind("LC_", 0) != 0 && var.rfind("LANG", 0) != 0) envStrings.push_back(var);
    }
    std::vector<char*> envp;
    for (std::string& v : envStrings) envp.push_back(v.data());
    envp.push_back(nullptr);

    CliResult result;
    pid_t pid = 0;
    // posix_spawn returns an error number rather than setting errno; nonzero means no child was
    // started.
    int rc = posix_spawn(&pid, TOVRIK_EXTRACT_BIN, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << TOVRIK_EXTRACT_BIN;
        // A failed start returns exitStatus -1 with empty out and err.
        return result;
    }
    int status = 0;
    // The wait is repeated until it succeeds, for instance after an interrupting signal.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // A child killed by a signal leaves exitStatus at -1.
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    // The files are read only after the child has ended, so all of its output is in them.
    result.out = read_file(outPath);
    result.err = read_file(errPath);
    return result;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test gets a fresh folder. The second row of data.csv has a fourth field under no header
// name. The lists sit at top level and in sub. notes.txt is a list file without the .lst ending.
class ExtractCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // sub must exist before sub/B.lst is written into it.
        ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
        write("data.csv", crlf_lines({"id,name,city", "1,x,tokyo,extra", "2,y,osaka"}));
        write("A.lst", crlf_lines({"x"}));
        write("C.lst", crlf_lines({"2"}));
        write("sub/B.lst", crlf_lines({"osaka"}));
        write("notes.txt", "x\r\n");
    }
    void write(const std::string& name, const std::string& bytes) const { test::write_file(dir.file(name), bytes); }
    std::string read(const std::string& name) const { return read_file(dir.file(name)); }
    CliResult run(const std::vector<std::string>& args) const { return run_cli(args, dir.path()); }

    test::TempFolder dir;
};

TEST_F(ExtractCommand, HelpInJapaneseAndEnglish) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        CliResult r = run({option});
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_TRUE(contains(r.out, "使い方: tovrik-extract")) << r.out;
        EXPECT_TRUE(contains(r.out, "Usage:  tovrik-extract")) << r.out;
        EXPECT_TRUE(contains(r.out, "--no-header") && contains(r.out, "--columns")) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

// Each case must exit with 2, print nothing to standard output and usage to standard error, create
// no file and leave data.csv as it was. The cases include a missing --columns value, column 44, a
// reversed range, a non-number, an empty item, a negative number, an empty value after '=', and
// list names without .lst.
TEST_F(ExtractCommand, WrongArgumentsExitWith2AndTouchNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--bogus", "data.csv", "A.lst"},
        {"data.csv", "A.lst", "--columns"},
        {"--columns", "44", "data.csv", "A.lst"},
        {"--columns", "3-1", "data.csv", "A.lst"},
        {"--columns", "x", "data.csv", "A.lst"},
        {"--columns", "0,,2", "data.csv", "A.lst"},
        {"--columns", "-1", "data.csv", "A.lst"},
        {"--columns=", "data.csv", "A.lst"},
        {"data.csv", "notes.txt"},
        // A list that is not a .lst would be replaced by its own output.
        {"data.csv", "A.lst", "data.csv"},
        {"data.csv", "A.lst", "sub/B"},
    };
    const Names before = folder_entries(dir.path());
    for (const auto& args : cases) {
        std::string shown;
        // Brackets make empty arguments visible in the trace.
        for (const std::string& a : args) shown += "[" + a + "] ";
        SCOPED_TRACE(shown);
        CliResult r = run(args);
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(contains(r.err, "Usage:")) << r.err;
        EXPECT_EQ(folder_entries(dir.path()), before);
        EXPECT_EQ(read("data.csv"), crlf_lines({"id,name,city", "1,x,tokyo,extra", "2,y,osaka"}));
    }
}

// An empty CSV name is reported before any list is looked at, even when a missing list follows it.
// With no list given, the tool asks for one. Both cases exit with 1 and create nothing.
TEST_F(ExtractCommand, MissingChoicesExitWith1) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"", "A.lst"}, "CSVファイルを指定して下さい。\n"},
        {{"", "A.lst", "missing.lst"}, "CSVファイルを指定して下さい。\n"},
        {{"--columns", "0", "", "A.lst"}, "CSVファイルを指定して下さい。\n"},
        {{""}, "リストファイルを指定して下さい。\n"},
        {{"data.csv"}, "リストファイルを指定して下さい。\n"},
    };
    const Names before = folder_entries(dir.path());
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.out);
        CliResult r = run(tc.args);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.out, tc.out);
        EXPECT_EQ(folder_entries(dir.path()), before);
    }
}

// Each list gives an output with the list's name and .csv in the list's folder. The status lines
// come in argument order and name absolute paths, even for "./C.lst". C.lst's "2" matches only the
// row whose id is 2.
TEST_F(ExtractCommand, EveryListHandledInOrderWithAbsolutePaths) {
    CliResult r = run({"data.csv", "A.lst", "sub/B.lst", "./C.lst"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, written_text(dir.file("A.csv"), 1) + "\n" + written_text(dir.file("sub/B.csv"), 1) + "\n" +
                         written_text(dir.file("C.csv"), 1) + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read("A.csv"), crlf_lines({"id,name,city", "1,x,tokyo"}));
    EXPECT_EQ(read("sub/B.csv"), crlf_lines({"id,name,city", "2,y,osaka"}));
    EXPECT_EQ(read("C.csv"), crlf_lines({"id,name,city", "2,y,osaka"}));

    // Paths are taken relative to the folder the tool runs in, here sub.
    CliResult up = run_cli({"../data.csv", "B.lst"}, dir.file("sub"));
    EXPECT_EQ(up.exitStatus, 0);
    EXPECT_EQ(up.out, written_text(dir.file("sub/B.csv"), 1) + "\n");

    // From "/" only absolute paths can reach the files.
    CliResult absolute = run_cli({dir.file("data.csv"), dir.file("A.lst")}, "/");
    EXPECT_EQ(absolute.exitStatus, 0);
    EXPECT_EQ(absolute.out, written_text(dir.file("A.csv"), 1) + "\n");
}

// The output name A.csv would be the input CSV itself, so '$' goes before the extension and the
// input is left unchanged. Its row "x1" holds x, so it is selected.
TEST_F(ExtractCommand, OutputNamedLikeTheCsvGetsDollar) {
    write("A.csv", crlf_lines({"h", "x1"}));
    CliResult r = run({"./A.csv", "A.lst"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, written_text(dir.file("A$.csv"), 1) + "\n");
    EXPECT_EQ(read("A.csv"), crlf_lines({"h", "x1"}));
    EXPECT_EQ(read("A$.csv"), crlf_lines({"h", "x1"}));
}

// In "0-1,3", column 3 has no name, so the header keeps "id,name" while the row keeps "1,x,extra".
// "none" keeps an empty header and an empty row.
TEST_F(ExtractCommand, HeaderAndColumnOptions) {
    struct Case {
        std::vector<std::string> options;
        std::string output;
    };
    const Case cases[] = {
        // Default: the columns the first line names; "extra" has no name.
        {{}, crlf_lines({"id,name,city", "1,x,tokyo"})},
        {{"--columns", "all"}, crlf_lines({"id,name,city", "1,x,tokyo,extra"})},
        {{"--columns", "0,2"}, crlf_lines({"id,city", "1,tokyo"})},
        {{"--columns=1-2"}, crlf_lines({"name,city", "x,tokyo"})},
        {{"--columns", "0-1,3"}, crlf_lines({"id,name", "1,x,extra"})},
        {{"--columns", "3"}, crlf_lines({"", "extra"})},
        {{"--columns", "none"}, crlf_lines({"", ""})},
        {{"--no-header"}, crlf_lines({"1,x,tokyo"})},
        {{"--no-header", "--columns", "1"}, crlf_lines({"x"})},
    };
    // Each case rewrites A.csv, so each check reads only the output of its own run.
    for (const Case& tc : cases) {
        std::vector<std::string> args = tc.options;
        args.push_back("data.csv");
        args.push_back("A.lst");
        std::string shown;
        for (const std::string& a : args) shown += "[" + a + "] ";
        SCOPED_TRACE(shown);
        CliResult r = run(args);
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_EQ(read("A.csv"), tc.output);
    }
}

TEST_F(ExtractCommand, DefaultColumnsOfA45FieldHeaderAreTheFirst44) {
    write("wide45.csv", test::fixture_bytes("wide45.csv"));
    write("wide.lst", test::fixture_bytes("wide45.lst"));
    CliResult r = run({"wide45.csv", "wide.lst"});
    EXPECT_EQ(r.exitStatus, 0);
    // The expected header and row are built field by field, with a comma after each of the 44
    // fields.
    std::string header, v;
    for (int i = 0; i < 44; ++i) {
        header += "\x97\xF1" + std::to_string(i) + ",";  // 列i
        v += "v" + std::to_string(i) + ",";
    }
    EXPECT_EQ(read("wide.csv"), header + "\r\n" + v + "\r\n");
}

// No first line names no column; the output is there and empty.
TEST_F(ExtractCommand, EmptyCsvGivesEmptyOutput) {
    write("empty.csv", "");
    // The status line reports 0 lines written and the output file exists with no bytes.
    CliResult r = run({"empty.csv", "A.lst"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, written_text(dir.file("A.csv"), 0) + "\n");
    EXPECT_EQ(read("A.csv"), "");
}

TEST_F(ExtractCommand, FileFailureStopsWithExit1) {
    write("C.csv", "older\r\n");
    // A.lst's output is written, then the missing list stops the run. C.lst is never reached, so
    // the older C.csv stays. The message names the absolute path.
    CliResult r = run({"data.csv", "A.lst", "missing.lst", "C.lst"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, written_text(dir.file("A.csv"), 1) + "\n" + dir.file("missing.lst") +
                         " を開けません（ファイルが見つかりません）。\n");
    EXPECT_EQ(read("A.csv"), crlf_lines({"id,name,city", "1,x,tokyo"}));
    EXPECT_EQ(read("C.csv"), "older\r\n");

    // A missing CSV fails the same way, with exit status 1.
    CliResult noCsv = run({"none.csv", "A.lst"});
    EXPECT_EQ(noCsv.exitStatus, 1);
    EXPECT_EQ(noCsv.out, dir.file("none.csv") + " を開けません（ファイルが見つかりません）。\n");
}

}  // namespace
}  // namespace tovrik

namespace tovrik {
namespace {

// A removed current folder cannot make relative paths absolute; absolute ones still work.
TEST_F(ExtractCommand, RemovedCurrentFolder) {
    // The shell makes a folder, enters it, removes it, then replaces itself with the tool, so the
    // tool starts in a deleted current folder. Its output is discarded; only the exit status is
    // checked. The quoting assumes paths without single quotes.
    auto run_in_removed_folder = [&](const std::string& args) {
        const std::string script = "cd '" + dir.path() + "' && mkdir gone && cd gone && rmdir ../gone && exec '" +
                                   TOVRIK_EXTRACT_BIN + "' " + args + " >/dev/null 2>&1";
        // std::system returns a wait status, which is why WIFEXITED and WEXITSTATUS read it.
        const int status = std::system(("sh -c \"" + script + "\"").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // The relative list name cannot be resolved, which gives usage exit 2. With both paths
    // absolute the run succeeds and writes A.csv beside A.lst.
    EXPECT_EQ(run_in_removed_folder("'" + dir.file("data.csv") + "' A.lst"), 2);
    EXPECT_EQ(run_in_removed_folder("'" + dir.file("data.csv") + "' '" + dir.file("A.lst") + "'"), 0);
    EXPECT_EQ(read("A.csv"), crlf_lines({"id,name,city", "1,x,tokyo"}));
}

}  // namespace
}  // namespace tovrik
