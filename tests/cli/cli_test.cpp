// The command-line tool tovrik-extract, run as its own process: arguments,
// status texts on standard output, usage on standard error, exit status.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <climits>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/terminal_text.h"
#include "extract/find_options.h"
#include "extract/text/utf16.h"
#include "tests/test_support.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace tovrik {
namespace {

using test::crlf_lines;
using test::folder_entries;
using test::read_file;
using test::written_text;
using Names = std::vector<std::string>;
using Kind = RunMessage::Kind;

// A message as the tool prints it: its status text, the path as it is, and a line end.
std::string printed(const RunMessage& message) { return status_text(message) + "\n"; }
std::string printed_open_failure(const std::string& path, const ErrorCause& cause) {
    return printed(test::cannot_open(path, cause));
}

struct CliResult {
    int exitStatus = -1;  // -1: did not exit normally
    std::string out;
    std::string err;
    long long peakKiB = -1;  // the most memory the process held (resident), where the system tells
};

#ifdef _WIN32
// The root of the drive the temporary folders are on.
const std::string kRoot = "C:\\";

// How the tool's process is started: standard input from NUL and standard
// output captured, unless descriptors (of the C runtime) are given.
struct CliStart {
    int stdinFd = -1;
    int stdoutFd = -1;
};

// One argument on a Windows command line, as the C runtime's parser takes it apart.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

std::wstring wide(const std::string& utf8) {
    const std::u16string text = utf16_of(utf8);
    return std::wstring(text.begin(), text.end());
}

// A handle the child inherits: a copy of the given one.
HANDLE inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
    return copy;
}

// The tool's output as UTF-8 with "\n" line ends: it writes the console's code
// page, with CR LF.
std::string as_utf8(const std::string& bytes) {
    UINT codePage = ::GetConsoleOutputCP();
    if (codePage == 0) codePage = ::GetACP();
    std::wstring text(bytes.size(), L'\0');
    const int length = ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                             static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    std::string utf8 = utf8_of(std::u16string(text.begin(), text.end()));
    std::string lines;
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if (!(utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')) lines += utf8[i];
    return lines;
}

// The tool running in folder cwd.
class CliProcess {
public:
    CliProcess(const std::vector<std::string>& args, const std::string& cwd, const CliStart& start = {}) {
        const std::string program = test::build_path(TOVRIK_EXTRACT_BIN);
        std::wstring commandLine = quoted(wide(program));
        for (const std::string& a : args) commandLine += L" " + quoted(wide(a));
        outPath_ = captures_.file("out");
        errPath_ = captures_.file("err");
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const HANDLE in = start.stdinFd >= 0
                              ? inheritable(reinterpret_cast<HANDLE>(::_get_osfhandle(start.stdinFd)))
                              : ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                              OPEN_EXISTING, 0, nullptr);
        const HANDLE out = start.stdoutFd >= 0
                               ? inheritable(reinterpret_cast<HANDLE>(::_get_osfhandle(start.stdoutFd)))
                               : ::CreateFileW(wide(outPath_).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                               CREATE_ALWAYS, 0, nullptr);
        const HANDLE err = ::CreateFileW(wide(errPath_).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                         CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in;
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION process{};
        if (::CreateProcessW(wide(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             wide(cwd).c_str(), &startup, &process)) {
            ::CloseHandle(process.hThread);
            process_ = process.hProcess;
        } else {
            ADD_FAILURE() << "cannot start " << program << ": " << ::GetLastError();
        }
        for (HANDLE h : {in, out, err}) ::CloseHandle(h);
    }
    ~CliProcess() {
        if (process_) {
            ::TerminateProcess(process_, 1);
            wait();
        }
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    bool ended() { return !process_ || ::WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }
    // Ends the process from outside, as the Task Manager does.
    void terminate() {
        if (process_) ::TerminateProcess(process_, 1);
    }

    CliResult wait() {
        CliResult result;
        if (process_) {
            ::WaitForSingleObject(process_, INFINITE);
            DWORD status = 0;
            if (::GetExitCodeProcess(process_, &status)) result.exitStatus = static_cast<int>(status);
            ::CloseHandle(process_);
            process_ = nullptr;
        }
        result.out = test::exists(outPath_) ? as_utf8(read_file(outPath_)) : std::string();
        result.err = as_utf8(read_file(errPath_));
        return result;
    }

private:
    test::TempFolder captures_;
    std::string outPath_, errPath_;
    HANDLE process_ = nullptr;
};
#else
const std::string kRoot = "/";

// How the tool's process is started: standard input from /dev/null and
// standard output captured, unless descriptors are given.
struct CliStart {
    int stdinFd = -1;
    int stdoutFd = -1;
    rlim_t addressSpace = RLIM_INFINITY;
    rlim_t fileSize = RLIM_INFINITY;  // ulimit -f
    rlim_t openFiles = RLIM_INFINITY;  // the soft limit of ulimit -n
    bool openFilesHard = false;        // the hard one too
};

// The tool running in folder cwd with LC_ALL=C.UTF-8, the stop signals at
// their defaults whatever this process does with them.
class CliProcess {
public:
    CliProcess(const std::vector<std::string>& args, const std::string& cwd, const CliStart& start = {}) {
        outPath_ = captures_.file("out");
        errPath_ = captures_.file("err");
        std::vector<std::string> argStrings{TOVRIK_EXTRACT_BIN};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argStrings) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envStrings{"LC_ALL=C.UTF-8"};
        for (char** e = environ; *e; ++e) {
            std::string var = *e;
            if (var.rfind("LC_", 0) != 0 && var.rfind("LANG", 0) != 0) envStrings.push_back(var);
        }
        std::vector<char*> envp;
        for (std::string& v : envStrings) envp.push_back(v.data());
        envp.push_back(nullptr);

        const int in = start.stdinFd >= 0 ? start.stdinFd : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int out = start.stdoutFd >= 0 ? start.stdoutFd
                                            : ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec.
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ}) ::signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (start.addressSpace != RLIM_INFINITY) {
                const rlimit limit{start.addressSpace, start.addressSpace};
                ::setrlimit(RLIMIT_AS, &limit);
            }
            if (start.openFiles != RLIM_INFINITY) {
                rlimit limit{};
                ::getrlimit(RLIMIT_NOFILE, &limit);
                limit.rlim_cur = start.openFiles;
                if (start.openFilesHard) limit.rlim_max = start.openFiles;
                ::setrlimit(RLIMIT_NOFILE, &limit);
            }
            if (start.fileSize != RLIM_INFINITY) {
                const rlimit limit{start.fileSize, start.fileSize};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (::chdir(cwd.c_str()) == 0) ::execve(TOVRIK_EXTRACT_BIN, argv.data(), envp.data());
            ::_exit(127);
        }
        if (start.stdinFd < 0) ::close(in);
        if (start.stdoutFd < 0) ::close(out);
        ::close(err);
        if (pid_ < 0) ADD_FAILURE() << "cannot start " << TOVRIK_EXTRACT_BIN;
    }
    ~CliProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Whether the process has ended, without waiting for it.
    bool ended() {
        if (pid_ <= 0) return true;
        if (::waitpid(pid_, &status_, WNOHANG) != pid_) return false;
        pid_ = 0;
        return true;
    }

    CliResult wait() {
        rusage usage{};
        while (pid_ > 0 && ::wait4(pid_, &status_, 0, &usage) < 0) {
        }
        const bool waited = pid_ > 0;
        pid_ = 0;
        CliResult result;
        if (waited) result.peakKiB = usage.ru_maxrss;
        if (WIFEXITED(status_)) result.exitStatus = WEXITSTATUS(status_);
        result.out = test::exists(outPath_) ? read_file(outPath_) : std::string();
        result.err = read_file(errPath_);
        return result;
    }

private:
    test::TempFolder captures_;
    std::string outPath_, errPath_;
    pid_t pid_ = -1;
    int status_ = 0;
};
#endif

CliResult run_cli(const std::vector<std::string>& args, const std::string& cwd, const CliStart& start = {}) {
    return CliProcess(args, cwd, start).wait();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ExtractCommand : public ::testing::Test {
protected:
    void SetUp() override {
        test::make_folder(dir.file("sub"));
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
        for (const FindOptionInfo& findOption : kFindOptions) {
            EXPECT_TRUE(contains(r.out, std::string(findOption.flag))) << findOption.flag;
            EXPECT_TRUE(contains(r.out, std::string(findOption.helpEn))) << findOption.flag;
        }
        // How a run is stopped, in the system's own words.
#ifdef _WIN32
        EXPECT_TRUE(contains(r.out, "Ctrl+C") && contains(r.out, "コンソールのウィンドウを閉じて")) << r.out;
        EXPECT_FALSE(contains(r.out, "SIGHUP") || contains(r.out, "SIGTERM")) << r.out;
#else
        EXPECT_TRUE(contains(r.out, "SIGHUP/SIGINT/") && contains(r.out, "SIGTERM")) << r.out;
#endif
        EXPECT_EQ(r.err, "");
    }
}

// The find options from the command line: each changes what it says it
// does, together with the others, and the row counts come beside the output.
TEST_F(ExtractCommand, FindOptions) {
    write("codes.csv", crlf_lines({"id,name,amount", "C001,ＡＢＣ,\"1,200\"", "C0012,abc,5", "c001,ｶﾞ,7"}));
    write("codes.lst", crlf_lines({"C001", "abc", "ガ|7", "none"}));
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> lines;  // written after the header
        std::string remark;              // after the usual status text
    };
    const Case cases[] = {
        {{}, {"C001,ＡＢＣ,\"1", "C0012,abc,5"}, ""},
        {{"--whole-field"}, {"C001,ＡＢＣ,\"1", "C0012,abc,5"}, ""},
        {{"--whole-field", "--ignore-case"}, {"C001,ＡＢＣ,\"1", "C0012,abc,5", "c001,ｶﾞ,7"}, ""},
        {{"--ignore-width", "--ignore-case", "--quoted"}, {"C001,ＡＢＣ,\"1,200\"", "C0012,abc,5", "c001,ｶﾞ,7"}, ""},
        {{"--row-counts", "--whole-field"}, {"C001,ＡＢＣ,\"1", "C0012,abc,5"}, "（該当する行のなかった条件の行 2行）"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        args.insert(args.end(), {"codes.csv", "codes.lst"});
        const CliResult r = run(args);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        std::vector<std::string> expected{"id,name,amount"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(read("codes$.csv"), crlf_lines(expected));
        EXPECT_EQ(r.out, written_text(dir.file("codes$.csv"), static_cast<std::int64_t>(c.lines.size())) + c.remark + "\n");
    }
    EXPECT_EQ(read("codes_件数.csv"), crlf_lines({"行番号,件数,条件", "1,1,C001", "2,1,abc", "3,0,ガ|7", "4,0,none"}));
}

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
        {"--encoding", "latin1", "data.csv", "A.lst"},
        {"data.csv", "A.lst", "--encoding"},
        {"--whole-fields", "data.csv", "A.lst"},  // a find option misspelt
        {"--ignore-case=yes", "data.csv", "A.lst"},
    };
    const Names before = folder_entries(dir.path());
    for (const auto& args : cases) {
        std::string shown;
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

TEST_F(ExtractCommand, MissingChoicesExitWith1) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"", "A.lst"}, printed({.kind = Kind::NoCsvChosen})},
        {{"", "A.lst", "missing.lst"}, printed({.kind = Kind::NoCsvChosen})},
        {{"--columns", "0", "", "A.lst"}, printed({.kind = Kind::NoCsvChosen})},
        {{""}, printed({.kind = Kind::NoListChosen})},
        {{"data.csv"}, printed({.kind = Kind::NoListChosen})},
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

TEST_F(ExtractCommand, EveryListHandledInOrderWithAbsolutePaths) {
    CliResult r = run({"data.csv", "A.lst", "sub/B.lst", "./C.lst"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, written_text(dir.file("A.csv"), 1) + "\n" + written_text(dir.file("sub/B.csv"), 1) + "\n" +
                         written_text(dir.file("C.csv"), 1) + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read("A.csv"), crlf_lines({"id,name,city", "1,x,tokyo"}));
    EXPECT_EQ(read("sub/B.csv"), crlf_lines({"id,name,city", "2,y,osaka"}));
    EXPECT_EQ(read("C.csv"), crlf_lines({"id,name,city", "2,y,osaka"}));

    CliResult up = run_cli({"../data.csv", "B.lst"}, dir.file("sub"));
    EXPECT_EQ(up.exitStatus, 0);
    EXPECT_EQ(up.out, written_text(dir.file("sub/B.csv"), 1) + "\n");

    CliResult absolute = run_cli({dir.file("data.csv"), dir.file("A.lst")}, kRoot);
    EXPECT_EQ(absolute.exitStatus, 0);
    EXPECT_EQ(absolute.out, written_text(dir.file("A.csv"), 1) + "\n");
}

// Status texts name the files without "." or "..": "..\a\b.lst" is shown as
// the file it is. On POSIX systems a ".." after a symbolic link stays, since
// it leads elsewhere than the spelling says.
TEST_F(ExtractCommand, PathsInStatusTextsAreTidied) {
    struct Case {
        std::vector<std::string> args;
        std::string cwd;
        std::string out;
    };
    const std::string sub = dir.file("sub");
    std::vector<Case> cases = {
        {{"../data.csv", "../A.lst", "./.././sub/B.lst", "../sub/../C.lst"}, sub,
         written_text(dir.file("A.csv"), 1) + "\n" + written_text(dir.file("sub/B.csv"), 1) + "\n" +
             written_text(dir.file("C.csv"), 1) + "\n"},
        {{"data.csv", "sub/../missing.lst"}, dir.path(), printed_open_failure(dir.file("missing.lst"), test::file_not_found())},
    };
#ifndef _WIN32
    // link/.. is sub, not the folder the spelling gives.
    test::make_folder(dir.file("sub/inner"));
    ASSERT_EQ(::symlink(dir.file("sub/inner").c_str(), dir.file("link").c_str()), 0);
    cases.push_back({{"data.csv", "link/../B.lst"}, dir.path(), written_text(dir.file("link/../B.csv"), 1) + "\n"});
#endif
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.args.back());
        CliResult r = run_cli(tc.args, tc.cwd);
        EXPECT_EQ(r.out, tc.out);
        EXPECT_EQ(read("sub/B.csv"), crlf_lines({"id,name,city", "2,y,osaka"}));
    }
}

#ifdef _WIN32
// The command prompt leaves "*" and "?" to the program: in a file name they
// stand for the files they match, in any letter case, sorted by name; a
// pattern that matches nothing is taken as it is and not found.
TEST_F(ExtractCommand, WildcardsStandForTheFilesTheyMatch) {
    write("b2.lst", crlf_lines({"osaka"}));
    struct Case {
        std::vector<std::string> args;
        int exitStatus;
        std::string out;
    };
    const std::string a = written_text(dir.file("A.csv"), 1) + "\n", b2 = written_text(dir.file("b2.csv"), 1) + "\n",
                      c = written_text(dir.file("C.csv"), 1) + "\n";
    const Case cases[] = {
        {{"data.csv", "*.lst"}, 0, a + b2 + c},
        {{"d*.CSV", "*.LST"}, 0, a + b2 + c},
        {{"data.csv", "?.lst"}, 0, a + c},
        {{"data.csv", "C.lst", "sub\\*", "sub/?.lst"}, 0,
         c + written_text(dir.file("sub\\B.csv"), 1) + "\n" + written_text(dir.file("sub\\B.csv"), 1) + "\n"},
        {{"data.csv", dir.file("*2.lst")}, 0, b2},
        {{"data.csv", "A.lst", "z*.lst", "C.lst"}, 1, a + printed_open_failure(dir.file("z*.lst"), test::file_not_found())},
        {{"x?.csv", "A.lst"}, 1, printed_open_failure(dir.file("x?.csv"), test::file_not_found())},
        // Only in the name: a folder spelt with them is taken as it is, which Windows refuses.
        {{"data.csv", "s*\\B.lst"}, 1, printed_open_failure(dir.file("s*\\B.lst"), ErrorCause::system(ERROR_INVALID_NAME))},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.args[1]);
        for (const char* output : {"A.csv", "b2.csv", "C.csv", "sub/B.csv"}) std::remove(dir.file(output).c_str());
        CliResult r = run(tc.args);
        EXPECT_EQ(r.exitStatus, tc.exitStatus) << r.err;
        EXPECT_EQ(r.out, tc.out);
    }
}

// A device name (CON, NUL, COM1 ...) names a device in every folder: the
// status says so, and the list files before it are written.
TEST_F(ExtractCommand, DeviceNamesAreToldForWhatTheyAre) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const auto device = [this](const std::string& name, const std::string& base) {
        return printed_open_failure(dir.file(name), ErrorCause::other(base + " はデバイスの名前で、ファイルではありません"));
    };
    const Case cases[] = {
        {{"data.csv", "CON.lst"}, device("CON.lst", "CON")},
        {{"data.csv", "A.lst", "con.lst", "C.lst"}, written_text(dir.file("A.csv"), 1) + "\n" + device("con.lst", "con")},
        {{"data.csv", "sub\\..\\PRN.lst"}, device("PRN.lst", "PRN")},
        {{"COM1.csv", "A.lst"}, device("COM1.csv", "COM1")},
        {{"aux", "A.lst"}, device("aux", "aux")},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.args[1]);
        std::remove(dir.file("C.csv").c_str());
        CliResult r = run(tc.args);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.out, tc.out);
        EXPECT_FALSE(test::exists(dir.file("C.csv")));
    }
}
#endif

TEST_F(ExtractCommand, OutputNamedLikeTheCsvGetsDollar) {
    write("A.csv", crlf_lines({"h", "x1"}));
    CliResult r = run({"./A.csv", "A.lst"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, written_text(dir.file("A$.csv"), 1) + "\n");
    EXPECT_EQ(read("A.csv"), crlf_lines({"h", "x1"}));
    EXPECT_EQ(read("A$.csv"), crlf_lines({"h", "x1"}));
}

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

// E6 9D B1 is 東 in UTF-8, and in CP932 a double-byte character followed by
// ｱ (B1): told from the file it is UTF-8, given as CP932 it holds ｱ.
TEST_F(ExtractCommand, EncodingGivenInsteadOfTold) {
    write("u.csv", crlf_lines({"h", "\xE6\x9D\xB1"}));
    write("K.lst", crlf_lines({"\xB1"}));  // ｱ in CP932
    const struct {
        std::vector<std::string> options;
        std::string output;
    } cases[] = {
        {{}, crlf_lines({"h"})},
        {{"--encoding", "auto"}, crlf_lines({"h"})},
        {{"--encoding", "cp932"}, crlf_lines({"h", "\xE6\x9D\xB1"})},
        {{"--encoding=SJIS"}, crlf_lines({"h", "\xE6\x9D\xB1"})},
        {{"--encoding", "utf-8"}, crlf_lines({"h"})},
    };
    for (const auto& tc : cases) {
        std::vector<std::string> args = tc.options;
        args.push_back("u.csv");
        args.push_back("K.lst");
        CliResult r = run(args);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(read("K.csv"), tc.output) << (tc.options.empty() ? "" : tc.options[0]);
    }
}

TEST_F(ExtractCommand, DefaultColumnsOfA45FieldHeaderAreTheFirst44) {
    write("wide45.csv", test::fixture_bytes("wide45.csv"));
    write("wide.lst", test::fixture_bytes("wide45.lst"));
    CliResult r = run({"wide45.csv", "wide.lst"});
    EXPECT_EQ(r.exitStatus, 0);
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
    CliResult r = run({"empty.csv", "A.lst"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, written_text(dir.file("A.csv"), 0) + "\n");
    EXPECT_EQ(read("A.csv"), "");
}

TEST_F(ExtractCommand, FileFailureStopsWithExit1) {
    write("C.csv", "older\r\n");
    CliResult r = run({"data.csv", "A.lst", "missing.lst", "C.lst"});
    EXPECT_EQ(r.exitStatus, 1);
    // The words exactly as the user reads them.
    EXPECT_EQ(r.out, dir.file("A.csv") + "へ 1件　出力しました。\n" + dir.file("missing.lst") +
                         " を開けません（ファイルが見つかりません）。\n");
    EXPECT_EQ(read("A.csv"), crlf_lines({"id,name,city", "1,x,tokyo"}));
    EXPECT_EQ(read("C.csv"), "older\r\n");

    CliResult noCsv = run({"none.csv", "A.lst"});
    EXPECT_EQ(noCsv.exitStatus, 1);
    EXPECT_EQ(noCsv.out, printed_open_failure(dir.file("none.csv"), test::file_not_found()));
}

CliResult run_with_stdin_from(const std::string& bytes, const std::vector<std::string>& args, const std::string& cwd) {
    test::PipeFeed feed(bytes);
    CliProcess process(args, cwd, CliStart{feed.read_end()});
    feed.close_read_end();
    return process.wait();
}

// "-" is standard input, read once: its first line is the header and names
// the default columns in the same pass, whether it is a pipe or a file.
TEST_F(ExtractCommand, StandardInputAsCsv) {
    const std::string csv = read("data.csv");
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    const Case cases[] = {
        {{"-", "A.lst"}, crlf_lines({"id,name,city", "1,x,tokyo"})},
        {{"--columns", "all", "-", "A.lst"}, crlf_lines({"id,name,city", "1,x,tokyo,extra"})},
        {{"--no-header", "-", "A.lst"}, crlf_lines({"1,x,tokyo"})},
        {{"--no-header", "--columns", "3", "-", "A.lst"}, crlf_lines({"extra"})},
    };
    for (const Case& tc : cases) {
        std::string shown;
        for (const std::string& a : tc.args) shown += "[" + a + "] ";
        SCOPED_TRACE(shown);
        CliResult piped = run_with_stdin_from(csv, tc.args, dir.path());
        EXPECT_EQ(piped.exitStatus, 0);
        EXPECT_EQ(piped.out, written_text(dir.file("A.csv"), 1) + "\n");
        EXPECT_EQ(read("A.csv"), tc.output);

        test::remove_file(dir.file("A.csv"));
        const int file = test::open_for_reading(dir.file("data.csv"));
        CliResult redirected = run_cli(tc.args, dir.path(), CliStart{file});
        test::close_descriptor(file);
        EXPECT_EQ(redirected.exitStatus, 0);
        EXPECT_EQ(redirected.out, written_text(dir.file("A.csv"), 1) + "\n");
        EXPECT_EQ(read("A.csv"), tc.output);
    }

    // Read once for every list file given.
    CliResult both = run_with_stdin_from(csv, {"-", "A.lst", "C.lst"}, dir.path());
    EXPECT_EQ(both.exitStatus, 0);
    EXPECT_EQ(both.out, written_text(dir.file("A.csv"), 1) + "\n" + written_text(dir.file("C.csv"), 1) + "\n");
    EXPECT_EQ(read("A.csv"), crlf_lines({"id,name,city", "1,x,tokyo"}));
    EXPECT_EQ(read("C.csv"), crlf_lines({"id,name,city", "2,y,osaka"}));
    test::remove_file(dir.file("C.csv"));

    // List files of several folders, one folder spelt two ways: the same one read serves them all.
    for (const bool piped : {true, false}) {
        SCOPED_TRACE(piped ? "piped" : "redirected");
        test::remove_file(dir.file("A.csv"));
        const std::vector<std::string> args{"-", "A.lst", "sub/B.lst", "./sub/../C.lst"};
        const int file = piped ? -1 : test::open_for_reading(dir.file("data.csv"));
        CliResult folders = piped ? run_with_stdin_from(csv, args, dir.path()) : run_cli(args, dir.path(), CliStart{file});
        if (file >= 0) test::close_descriptor(file);
        EXPECT_EQ(folders.exitStatus, 0);
        EXPECT_EQ(read("A.csv"), crlf_lines({"id,name,city", "1,x,tokyo"}));
        EXPECT_EQ(read("sub/B.csv"), crlf_lines({"id,name,city", "2,y,osaka"}));
        EXPECT_EQ(read("C.csv"), crlf_lines({"id,name,city", "2,y,osaka"}));
    }
    test::remove_file(dir.file("C.csv"));

    // Redirected from the very file the output would replace: "$.csv".
    write("A.csv", crlf_lines({"h", "x1"}));
    const int itself = test::open_for_reading(dir.file("A.csv"));
    CliResult r = run_cli({"-", "A.lst"}, dir.path(), CliStart{itself});
    test::close_descriptor(itself);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, written_text(dir.file("A$.csv"), 1) + "\n");
    EXPECT_EQ(read("A.csv"), crlf_lines({"h", "x1"}));
    EXPECT_EQ(read("A$.csv"), crlf_lines({"h", "x1"}));
}

#ifndef _WIN32
// Standard input serves every list file in one pass, each output holding its
// file open: many more than the usual soft limit of 1,024 open files allows.
// The soft limit is raised toward the hard one, and the outputs of one folder
// share one descriptor of it, so 900 fit even under a hard limit of 1,024.
TEST_F(ExtractCommand, StandardInputServesMoreListsThanTheUsualLimitOfOpenFiles) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const struct {
        const char* what;
        int lists;
        bool hard;  // the hard limit is 1,024 too
    } cases[] = {{"600 under a soft limit of 1,024", 600, false}, {"900 under a hard limit of 1,024", 900, true}};
    test::make_folder(dir.file("many"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.hard && limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 2048) continue;
        std::vector<std::string> args{"-"};
        for (int i = 0; i < c.lists; ++i) {
            const std::string name = "many/L" + std::to_string(i) + ".lst";
            write(name, crlf_lines({i % 2 == 0 ? "tokyo" : "osaka"}));
            args.push_back(name);
        }
        test::PipeFeed feed(read("data.csv"));
        CliStart start{feed.read_end()};
        start.openFiles = 1024;
        start.openFilesHard = c.hard;
        CliProcess process(args, dir.path(), start);
        feed.close_read_end();
        const CliResult r = process.wait();
        EXPECT_EQ(r.exitStatus, 0) << r.err << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
        EXPECT_EQ(read("many/L" + std::to_string(c.lists - 2) + ".csv"), crlf_lines({"id,name,city", "1,x,tokyo"}));
        EXPECT_EQ(read("many/L" + std::to_string(c.lists - 1) + ".csv"), crlf_lines({"id,name,city", "2,y,osaka"}));
    }
}
#endif

// A UTF-16 CSV is refused as a UTF-16 list file is, named or from standard
// input: exit status 1, the old output kept.
TEST_F(ExtractCommand, Utf16CsvExitsWith1AndKeepsTheOutput) {
    const std::string utf16 = std::string("\xFF\xFEi\0d\0\r\0\n\0x\0\r\0\n\0", 16);
    write("u.csv", utf16);
    write("A.csv", "older\r\n");
    const std::string refused = " はUTF-16で書かれているため読めません。UTF-8かShift JISで保存して下さい。\n";

    CliResult named = run({"u.csv", "A.lst"});
    EXPECT_EQ(named.exitStatus, 1);
    EXPECT_EQ(named.out, dir.file("u.csv") + refused);
    EXPECT_EQ(read("A.csv"), "older\r\n");

    CliResult piped = run_with_stdin_from(utf16, {"-", "A.lst", "C.lst"}, dir.path());
    EXPECT_EQ(piped.exitStatus, 1);
    EXPECT_EQ(piped.out, "標準入力" + refused);
    EXPECT_EQ(read("A.csv"), "older\r\n");
    EXPECT_FALSE(test::exists(dir.file("C.csv")));
}

// A pipe, a FIFO or a device named as a file is refused at once: a FIFO
// without a writer would block for ever, and a pipe read for the column names
// would leave nothing for the pass.
TEST_F(ExtractCommand, InputsThatAreNotFilesAreRefusedAtOnce) {
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(dir.file("fifo.csv").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(dir.file("fifo.lst").c_str(), 0644), 0);
#endif
    write("C.csv", "older\r\n");
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
#ifdef _WIN32
        // A device name is a device in every folder, and the status says so.
        {{"NUL", "A.lst"},
         printed_open_failure(dir.file("NUL"), ErrorCause::other("NUL はデバイスの名前で、ファイルではありません"))},
        {{"--columns", "0", "nul", "A.lst"},
         printed_open_failure(dir.file("nul"), ErrorCause::other("nul はデバイスの名前で、ファイルではありません"))},
#else
        {{"/dev/stdin", "A.lst"}, printed_open_failure("/dev/stdin", test::kNotAFile)},
        {{"fifo.csv", "A.lst"}, printed_open_failure(dir.file("fifo.csv"), test::kNotAFile)},
        {{"--columns", "0", "fifo.csv", "A.lst"}, printed_open_failure(dir.file("fifo.csv"), test::kNotAFile)},
        {{"data.csv", "fifo.lst", "C.lst"}, printed_open_failure(dir.file("fifo.lst"), test::kNotAFile)},
        {{"/dev/zero", "A.lst"}, printed_open_failure("/dev/zero", test::kNotAFile)},
#endif
    };
    const Names before = folder_entries(dir.path());
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.out);
        CliResult r = run_with_stdin_from(read("data.csv"), tc.args, dir.path());
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.out, tc.out);
        EXPECT_EQ(folder_entries(dir.path()), before);
        EXPECT_EQ(read("C.csv"), "older\r\n");
    }
}

// A folder given as the CSV is named in the status, however it is spelled.
TEST_F(ExtractCommand, FolderAsCsvIsNamed) {
    struct Case {
        std::vector<std::string> args;
        std::string folder;
    };
    const Case cases[] = {
        {{".", "A.lst"}, dir.path()},
        {{"./", "A.lst"}, dir.path()},
        {{"sub", "A.lst"}, dir.file("sub")},
        {{"/", "A.lst"}, kRoot},
        {{"--columns", "0", "/", "A.lst"}, kRoot},
        {{"--columns", "0", ".", "A.lst"}, dir.path()},
    };
    const Names before = folder_entries(dir.path());
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.args[tc.args.size() - 2]);
        CliResult r = run(tc.args);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.out, printed_open_failure(tc.folder, test::is_a_folder()));
        EXPECT_EQ(folder_entries(dir.path()), before);
    }
}

// Status texts that cannot be written fail the run: every list file is still
// handled, then the tool says so on standard error and exits with 1.
TEST_F(ExtractCommand, StatusOutputThatCannotBeWrittenFails) {
    struct Case {
        const char* what;
        bool fullDevice;  // else a pipe whose reader has closed
    };
    const Case cases[] = {
#ifndef _WIN32  // Windows has no device that is always full
        {"standard output is /dev/full", true},
#endif
        {"the reader of the pipe has gone", false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        test::remove_file(dir.file("A.csv"));
        test::remove_file(dir.file("C.csv"));
        int out = -1;
        if (tc.fullDevice) {
#ifndef _WIN32
            out = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
#endif
        } else {
            int ends[2];
            ASSERT_TRUE(test::make_pipe(ends));
            out = ends[1];
            test::close_descriptor(ends[0]);
        }
        ASSERT_GE(out, 0);
        CliResult r = run_cli({"data.csv", "A.lst", "C.lst"}, dir.path(), CliStart{-1, out});
        CliResult help = run_cli({"--help"}, dir.path(), CliStart{-1, out});
        test::close_descriptor(out);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_TRUE(contains(r.err, "状態のメッセージを標準出力に書き込めませんでした（")) << r.err;
        EXPECT_EQ(read("A.csv"), crlf_lines({"id,name,city", "1,x,tokyo"}));
        EXPECT_EQ(read("C.csv"), crlf_lines({"id,name,city", "2,y,osaka"}));
        EXPECT_EQ(help.exitStatus, 1);
        EXPECT_TRUE(contains(help.err, "状態のメッセージを標準出力に書き込めませんでした（")) << help.err;
    }
}

// A file name can hold any control character: on a terminal they are spelt
// out, so that a name cannot send escape sequences.
TEST(TerminalText, ControlCharactersAreSpeltOut) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"/d/東京 A.csv", "/d/東京 A.csv"},
        {"A\x1B]0;title\x07.csv", "A\\x1B]0;title\\x07.csv"},
        {std::string("\0\t\n\r\x1F", 5), "\\x00\\x09\\x0A\\x0D\\x1F"},
        {"\x7F", "\\x7F"},
        {"\xC2\x80\xC2\x9B\xC2\x9F", "\\u0080\\u009B\\u009F"},  // C1
        {"\xC2\xA0\xC3\x9B", "\xC2\xA0\xC3\x9B"},               // no-break space, Û
        {"a\xC2", "a\xC2"},
        // Bidirectional controls: after a right-to-left override, "x" U+202E "vsc.exe" shows as "xexe.csv".
        {"x\xE2\x80\xAE" "vsc.exe", "x\\u202Evsc.exe"},
        {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "\\u202A\\u202B\\u202C\\u202D"},
        {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "\\u2066\\u2067\\u2068\\u2069"},
        {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u200E\\u200F\\u061C"},
        // Their neighbours stay: en dash, ‰, ⁪ (U+206A), ؛ (U+061B); so do a cut sequence and a lone lead byte.
        {"\xE2\x80\x93\xE2\x80\xB0\xE2\x81\xAA\xD8\x9B", "\xE2\x80\x93\xE2\x80\xB0\xE2\x81\xAA\xD8\x9B"},
        {"a\xE2\x80", "a\xE2\x80"},
        {"\xD8" "a", "\xD8" "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(cli::show_controls(c.text), c.shown);
}

#ifndef _WIN32
// A file of /proc has the size 0 and yet bytes to read, which the system makes
// as they are read: the run says what the file is, not that it changed.
TEST_F(ExtractCommand, FileOfProcIsToldForWhatItIs) {
    write("A.csv", "older\r\n");
    const Names before = folder_entries(dir.path());
    const ErrorCause sizeNotKnown{.kind = ErrorCause::Kind::SizeNotKnown};

    CliResult byPath = run({"/proc/self/status", "A.lst"});
    EXPECT_EQ(byPath.exitStatus, 1);
    EXPECT_EQ(byPath.out, printed(test::cannot_read("/proc/self/status", sizeNotKnown)));

    const int status = test::open_for_reading("/proc/self/status");
    ASSERT_GE(status, 0);
    CliResult asStdin = run_cli({"-", "A.lst"}, dir.path(), CliStart{status});
    test::close_descriptor(status);
    EXPECT_EQ(asStdin.exitStatus, 1);
    EXPECT_EQ(asStdin.out, printed(test::cannot_read("標準入力", sizeNotKnown)));

    EXPECT_EQ(read("A.csv"), "older\r\n");
    EXPECT_EQ(folder_entries(dir.path()), before);
}
#endif

#ifdef _WIN32
// A tool ended from outside in the middle of a pass (the Task Manager, a
// session that closes) leaves no temporary file: until it is complete, it is
// marked to be deleted when its handle closes. The CSV comes from a pipe that
// never ends, so the pass is surely going on.
TEST_F(ExtractCommand, EndedProcessLeavesNoTemporaryFile) {
    write("A.csv", "older\r\n");
    const Names before = folder_entries(dir.path());
    test::PipeFeed feed(test::PipeFeed::kEndless);
    CliProcess process({"-", "A.lst"}, dir.path(), CliStart{feed.read_end()});
    feed.close_read_end();
    auto temporary_file_there = [&] {
        for (const std::string& name : folder_entries(dir.path()))
            if (name.rfind(".A.csv.", 0) == 0) return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(temporary_file_there() && feed.written() > (std::size_t{16} << 20)) && !process.ended() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(process.ended()) << process.wait().out;
    ASSERT_TRUE(temporary_file_there());
    process.terminate();
    process.wait();
    EXPECT_EQ(folder_entries(dir.path()), before);
    EXPECT_EQ(read("A.csv"), "older\r\n");
}
#endif

#ifndef _WIN32  // these need POSIX: a limit on the address space, signals, a removed current folder

// Standard output handed over in non-blocking mode, read late: the status
// lines wait for the reader instead of being lost.
TEST_F(ExtractCommand, StatusOnANonBlockingPipeWaitsForItsReader) {
    Names args{"data.csv"};
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "L" + std::to_string(i);
        write(name + ".lst", crlf_lines({"x"}));
        args.push_back(name + ".lst");
        expected += written_text(dir.file(name + ".csv"), 1) + "\n";
    }
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::fcntl(ends[1], F_SETPIPE_SZ, 4096);  // a few lines fill it
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    CliProcess process(args, dir.path(), CliStart{-1, ends[1]});
    ::close(ends[1]);
    // The reader comes once the pipe is full.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int held = 0; ::ioctl(ends[0], FIONREAD, &held) == 0 && held < 4096 - 128 && !process.ended() &&
                       std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
    }
    ::close(ends[0]);
    CliResult r = process.wait();
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(got, expected);
}

// On a terminal the status spells out the control characters of a name; to a
// file or a pipe the name's bytes go as they are.
TEST_F(ExtractCommand, ControlCharactersOfNamesAreSpeltOutOnATerminal) {
    const std::string name = "A\x1B]0;x\x07\x7F\xC2\x9B";
    write(name + ".lst", crlf_lines({"x"}));
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    const int side = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(side, 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(side, &raw), 0);
    ::cfmakeraw(&raw);  // no CR added before LF
    ASSERT_EQ(::tcsetattr(side, TCSANOW, &raw), 0);
    CliProcess process({"data.csv", name + ".lst"}, dir.path(), CliStart{-1, side});
    ::close(side);
    std::string got;
    while (got.find('\n') == std::string::npos) {
        pollfd wait{terminal, POLLIN, 0};
        if (::poll(&wait, 1, 30'000) <= 0) break;
        char buffer[512];
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(terminal);
    EXPECT_EQ(process.wait().exitStatus, 0);
    EXPECT_EQ(got, written_text(dir.file("A\\x1B]0;x\\x07\\x7F\\u009B.csv"), 1) + "\n");
    EXPECT_EQ(run({"data.csv", name + ".lst"}).out, written_text(dir.file(name + ".csv"), 1) + "\n");
}

// Lines are held whole: a first line longer than the memory the tool may use
// ends the run with a status naming the file, and no temporary file is left.
// The files are sparse: gigabytes of zeros without a line end take no disk.
TEST_F(ExtractCommand, OutOfMemoryNamesTheFileBeingRead) {
    const off_t kLine = off_t{1} << 30;
    const rlim_t kLimit = rlim_t{256} << 20;
    write("long.csv", "id,x");
    ASSERT_EQ(::truncate(dir.file("long.csv").c_str(), kLine), 0);
    write("long.lst", "x");
    ASSERT_EQ(::truncate(dir.file("long.lst").c_str(), kLine), 0);
    write("A.csv", "older\r\n");
    // A line too long for the memory allowed: the file holding it cannot be read.
    const auto tooLong = [&](const char* name) {
        return printed(test::cannot_read(dir.file(name), ErrorCause::out_of_memory()));
    };
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"long.csv", "A.lst"}, tooLong("long.csv")},
        {{"--columns", "all", "long.csv", "A.lst"}, tooLong("long.csv")},
        {{"--no-header", "long.csv", "A.lst"}, tooLong("long.csv")},
        {{"data.csv", "long.lst"}, tooLong("long.lst")},
    };
    const Names before = folder_entries(dir.path());
    for (const Case& tc : cases) {
        std::string shown;
        for (const std::string& a : tc.args) shown += "[" + a + "] ";
        SCOPED_TRACE(shown);
        CliResult r = run_cli(tc.args, dir.path(), CliStart{-1, -1, kLimit});
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.out, tc.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(folder_entries(dir.path()), before);
        EXPECT_EQ(read("A.csv"), "older\r\n");
    }
}

// This process's resident memory, in KiB (VmRSS), or -1 where it cannot be read.
long long resident_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
    return -1;
}

// Lines are held whole, and memory is bounded by the longest line as the
// README says: a 32 MiB line selected, as the header, several in a row, and
// a list file's condition of that length.
TEST_F(ExtractCommand, PeakMemoryFollowsTheLongestLine) {
    constexpr std::size_t kLine = std::size_t{32} << 20;
    // The peak the system tells for the tool counts what this process held
    // when it forked the tool: the long lines go to the files piece by piece,
    // and this process holds none of them while the tool runs.
    const auto write_long_lines = [&](const std::string& name, const std::string& head, int count,
                                      const std::string& afterEach, const std::string& tail) {
        std::ofstream file(dir.file(name), std::ios::binary);
        file << head;
        const std::string piece(std::size_t{1} << 20, 'a');
        for (int l = 0; l < count; ++l) {
            for (std::size_t written = 0; written < kLine; written += piece.size()) file << piece;
            file << afterEach;
        }
        file << tail;
        ASSERT_TRUE(file.good());
    };
    write_long_lines("first.csv", "", 1, "x\r\n", "b,c\r\n");
    write_long_lines("three.csv", "h\r\n", 3, "x\r\n", "b,c\r\n");
    write_long_lines("long.lst", "", 1, "\r\n", "");
    write("X.lst", "x\r\n");
    write("Y.lst", "b\r\n");
    write("small.csv", "h\r\n" + std::string(100, 'a') + "\r\n");
    const long long ownKiB = resident_kib();
    EXPECT_LT(ownKiB, 32 << 10) << "this process holds too much for the tool's peak to tell its own";
    const struct {
        const char* what;
        std::vector<std::string> args;
        double perLine;  // the README's bound: perLine times the line, plus 10 MiB
    } cases[] = {
        {"a long line selected", {"--no-header", "--columns", "all", "first.csv", "X.lst"}, 3},
        {"a long header line", {"--columns", "all", "first.csv", "X.lst"}, 3},
        {"one list takes a long line, the next does not", {"--columns", "all", "first.csv", "X.lst", "Y.lst"}, 3},
        {"one list takes a long line, the one before does not", {"--columns", "all", "first.csv", "Y.lst", "X.lst"}, 3},
        {"long lines one after another", {"three.csv", "X.lst"}, 4.5},
        {"a long condition", {"small.csv", "long.lst"}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult r = run(c.args);
        EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
#ifdef NDEBUG
        // The bound is the program's as it is shipped: a debug build checks
        // each selected line against the plain reading too, which holds the
        // line's character boundaries and may hold a copy of it.
        const double peak = static_cast<double>(r.peakKiB) * 1024;
        EXPECT_LE(peak, c.perLine * static_cast<double>(kLine) + (10 << 20))
            << "peak " << peak / static_cast<double>(kLine) << " times the line";
#endif
    }
    const std::string line(kLine, 'a');
    EXPECT_EQ(read("X.csv"), "h\r\n" + line + "x\r\n" + line + "x\r\n" + line + "x\r\n");  // from three.csv
}

// An output that passes the file size limit (ulimit -f) fails with a
// status, as on a full disk, instead of SIGXFSZ ending the tool without a word.
TEST_F(ExtractCommand, FileSizeLimitIsAWriteFailure) {
    std::vector<std::string> lines{"h,n"};
    for (int i = 0; i < 20000; ++i) lines.push_back("x," + std::to_string(i));
    write("big.csv", crlf_lines(lines));
    write("A.csv", "older\r\n");
    const Names before = folder_entries(dir.path());
    CliResult r = run_cli({"big.csv", "A.lst"}, dir.path(), CliStart{-1, -1, RLIM_INFINITY, 100 * 1024});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out,
              printed({.kind = Kind::CannotWrite, .path = dir.file("A.csv"), .cause = ErrorCause::system(EFBIG)}));
    EXPECT_EQ(folder_entries(dir.path()), before);
    EXPECT_EQ(read("A.csv"), "older\r\n");
}

// One pass serves every list file; an output that fails in it (here the
// second, the only one to pass the file size limit) stops the run at its list
// file as if each had its own pass: the first is written, the second and the
// third keep their old bytes, and nothing else is left in the folder.
TEST_F(ExtractCommand, OutputFailingInThePassStopsTheRunAtItsListFile) {
    std::vector<std::string> lines{"h,n"};
    for (int i = 0; i < 20000; ++i) lines.push_back("x," + std::to_string(i));
    write("big.csv", crlf_lines(lines));
    write("first.lst", crlf_lines({"x,19999"}));
    write("every.lst", crlf_lines({"x"}));
    write("third.lst", crlf_lines({"x,19998"}));
    for (const char* name : {"first.csv", "every.csv", "third.csv"}) write(name, "older\r\n");
    const Names before = folder_entries(dir.path());
    CliResult r = run_cli({"big.csv", "first.lst", "every.lst", "third.lst"}, dir.path(),
                          CliStart{-1, -1, RLIM_INFINITY, 100 * 1024});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, printed({.kind = Kind::Written, .path = dir.file("first.csv"), .count = 1}) +
                         printed({.kind = Kind::CannotWrite, .path = dir.file("every.csv"),
                                  .cause = ErrorCause::system(EFBIG)}));
    EXPECT_EQ(folder_entries(dir.path()), before);
    EXPECT_EQ(read("first.csv"), "h,n\r\nx,19999\r\n");
    EXPECT_EQ(read("every.csv"), "older\r\n");
    EXPECT_EQ(read("third.csv"), "older\r\n");
}

// Whether the process has a file in folder open for writing: its output
// being written, named or not ("/folder/#123 (deleted)" for one made by O_TMPFILE).
bool writes_into(pid_t pid, const std::string& folder) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const std::string& fd : folder_entries(fds)) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink((fds + "/" + fd).c_str(), target, sizeof target);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)).rfind(folder + "/", 0) == 0) return true;
    }
    return false;
}

// Ctrl-C, SIGTERM, SIGHUP, SIGQUIT or SIGKILL in the middle of a pass: no
// temporary file is left, the old output stays, and the exit status tells the
// signal. The CSV comes from a pipe that never ends, so the pass is surely
// going on when the signal comes, with the worker threads busy.
TEST_F(ExtractCommand, StopSignalsRemoveTheTemporaryFile) {
    write("A.csv", "older\r\n");
    const Names before = folder_entries(dir.path());
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGKILL}) {
        SCOPED_TRACE(sig);
        test::PipeFeed feed(test::PipeFeed::kEndless);
        CliProcess process({"-", "A.lst"}, dir.path(), CliStart{feed.read_end()});
        feed.close_read_end();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(writes_into(process.pid(), dir.path()) && feed.written() > (std::size_t{16} << 20)) &&
               !process.ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(process.ended()) << process.wait().out;
        ASSERT_TRUE(writes_into(process.pid(), dir.path()));
        ASSERT_EQ(::kill(process.pid(), sig), 0);
        CliResult r = process.wait();
        EXPECT_EQ(r.exitStatus, sig == SIGKILL ? -1 : 128 + sig);
        EXPECT_EQ(folder_entries(dir.path()), before);
        EXPECT_EQ(read("A.csv"), "older\r\n");
    }
}

}  // namespace
}  // namespace tovrik

namespace tovrik {
namespace {

// A removed current folder cannot make relative paths absolute; absolute ones still work.
TEST_F(ExtractCommand, RemovedCurrentFolder) {
    auto run_in_removed_folder = [&](const std::string& args) {
        const std::string script = "cd '" + dir.path() + "' && mkdir gone && cd gone && rmdir ../gone && exec '" +
                                   TOVRIK_EXTRACT_BIN + "' " + args + " >/dev/null 2>&1";
        const int status = std::system(("sh -c \"" + script + "\"").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run_in_removed_folder("'" + dir.file("data.csv") + "' A.lst"), 2);
    EXPECT_EQ(run_in_removed_folder("'" + dir.file("data.csv") + "' '" + dir.file("A.lst") + "'"), 0);
    EXPECT_EQ(read("A.csv"), crlf_lines({"id,name,city", "1,x,tokyo"}));
}

#endif

}  // namespace
}  // namespace tovrik
