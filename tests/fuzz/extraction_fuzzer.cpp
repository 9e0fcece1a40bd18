// libFuzzer target: one input makes one to five chosen list files and a CSV
// (see fuzz_case.h), the real extraction runs on them all at once as files in
// a temporary folder (the CSV read by its path, through an open descriptor or
// from a pipe), and each list's output must equal, byte for byte, what the
// plain reading of that list file alone and the CSV gives
// (plain_extraction.h), with the status messages in list order. A list that
// cannot be handled stops the run with its message: the outputs before it are
// written, the later ones keep what was there. Built without NDEBUG, so the
// core's own checks of every fast decision against the reference run as well.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "extract/extraction_run.h"
#include "tests/fuzz/fuzz_case.h"
#include "tests/fuzz/plain_extraction.h"

#ifdef NDEBUG
#error "The fuzz target is meant to run the core's debug checks: build it without NDEBUG."
#endif

namespace tovrik::fuzz {
namespace {

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "\n==== tovrik fuzz: %s\n", message.c_str());
    std::abort();
}

// One folder for the whole fuzzing process, emptied before each input.
class Workspace {
public:
    Workspace() {
        const char* base = std::getenv("TMPDIR");
        path_ = std::string(base && *base ? base : "/tmp") + "/tovrik-fuzz-XXXXXX";
        if (!::mkdtemp(path_.data())) fail("cannot make a temporary folder: " + std::string(std::strerror(errno)));
    }
    ~Workspace() {
        clear();
        ::rmdir(path_.c_str());
    }
    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

    // The names in the folder, and in the second folder of list files, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> found = names_in("");
        if (std::find(found.begin(), found.end(), kOtherFolder) != found.end()) {
            const std::vector<std::string> inside = names_in(std::string(kOtherFolder) + "/");
            found.insert(found.end(), inside.begin(), inside.end());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // Removes what the last input left: files, links and the empty folders
    // made for a case, those inside the second folder before it.
    void clear() const {
        const std::vector<std::string> all = names();
        for (const std::string& name : std::vector<std::string>(all.rbegin(), all.rend())) {
            const std::string path = file(name);
            if (::unlink(path.c_str()) != 0 && ::rmdir(path.c_str()) != 0)
                fail("cannot remove " + path + ": " + std::strerror(errno));
        }
    }

private:
    std::vector<std::string> names_in(const std::string& prefix) const {
        std::vector<std::string> found;
        const std::string folderPath = prefix.empty() ? path_ : file(prefix);
        DIR* folder = ::opendir(folderPath.c_str());
        if (!folder) fail("cannot list " + folderPath + ": " + std::strerror(errno));
        while (const dirent* entry = ::readdir(folder)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") found.push_back(prefix + std::string(name));
        }
        ::closedir(folder);
        return found;
    }

    std::string path_;
};

void write_all(int fd, std::string_view bytes, const std::string& name) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) fail("cannot write " + name + ": " + std::strerror(errno));
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void write_file(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot create " + path + ": " + std::strerror(errno));
    write_all(fd, bytes, path);
    ::close(fd);
}

// The CSV as a stream already open, when the case reads it so: a descriptor
// on the file, or a pipe that holds all of it, its writing end closed.
class CsvStream {
public:
    CsvStream(CsvSource source, const std::string& path, std::string_view bytes) {
        if (source == CsvSource::OpenFile) {
            fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0) fail("cannot open " + path + ": " + std::strerror(errno));
        } else if (source == CsvSource::Pipe) {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0) fail(std::string("cannot make a pipe: ") + std::strerror(errno));
            // Nothing reads the pipe until the run starts, so it must hold the whole CSV.
            if (bytes.size() > 65536 && ::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(bytes.size())) < 0)
                fail("a CSV of " + std::to_string(bytes.size()) + " bytes does not fit in a pipe");
            write_all(ends[1], bytes, "the pipe");
            ::close(ends[1]);
            fd_ = ends[0];
        }
    }
    ~CsvStream() {
        if (fd_ >= 0) ::close(fd_);
    }
    CsvStream(const CsvStream&) = delete;
    CsvStream& operator=(const CsvStream&) = delete;
    int fd() const { return fd_; }  // -1: the run opens the CSV by its path

private:
    int fd_ = -1;
};

std::string read_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("the run wrote no " + path + ": " + std::strerror(errno));
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail("cannot read " + path + ": " + std::strerror(errno));
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

// Printable ASCII as it is, every other byte as \xNN.
std::string shown(std::string_view bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += static_cast<char>(b);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

// The output line (with its CR LF) that holds byte `at`, or what is left of it.
std::string_view line_around(std::string_view text, std::size_t at) {
    if (at >= text.size()) return "(end of output)";
    std::size_t start = text.rfind("\r\n", at == 0 ? 0 : at - 1);
    start = start == std::string_view::npos || at < 2 ? 0 : start + 2;
    const std::size_t end = text.find("\r\n", at);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end + 2 - start);
}

// What stands at each name of the workspace: a file's bytes, a folder, a link.
using Snapshot = std::map<std::string, std::string>;

std::string file_entry(std::string_view bytes) { return "file of " + std::string(bytes); }

Snapshot snapshot(const Workspace& workspace) {
    Snapshot entries;
    for (const std::string& name : workspace.names()) {
        const std::string path = workspace.file(name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) fail("cannot look at " + path + ": " + std::strerror(errno));
        if (S_ISDIR(st.st_mode)) {
            entries[name] = "a folder";
        } else if (S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
            entries[name] = "a link to " + std::string(target, length > 0 ? static_cast<std::size_t>(length) : 0);
        } else {
            entries[name] = file_entry(read_file(path));
        }
    }
    return entries;
}

// The name of a list's output: NAME.csv beside NAME.lst, or NAME$.csv when
// NAME.csv is the CSV being read (by its path, or through a descriptor open
// on it; a pipe is no file).
std::string output_name(const FuzzList& list, CsvSource source) {
    const std::string stem = list.name.substr(0, list.name.size() - 4);
    if (stem + ".csv" == kCsvName && source != CsvSource::Pipe) return stem + "$.csv";
    return stem + ".csv";
}

// With row counts, the rows that hold in no line; -1 without.
std::int64_t rows_found_nothing(const FuzzCase& fuzzCase, const PlainOutput& plain) {
    if (!fuzzCase.options.rowCounts) return -1;
    return std::count(plain.rowLines.begin(), plain.rowLines.end(), 0);
}

// The name of a list's row-count report: NAME_件数.csv beside NAME.lst.
std::string report_name(const FuzzList& list) { return list.name.substr(0, list.name.size() - 4) + "_件数.csv"; }

// Makes the files of a case: the CSV, each list file as its kind says, and
// the old outputs.
void prepare(const Workspace& workspace, const FuzzCase& fuzzCase) {
    workspace.clear();
    write_file(workspace.file(kCsvName), fuzzCase.csv);
    const std::string other = workspace.file(std::string(kOtherFolder));
    if (::mkdir(other.c_str(), 0755) != 0) fail("cannot make " + other + ": " + std::strerror(errno));
    std::vector<std::string> made;
    for (const FuzzList& list : fuzzCase.lists) {
        if (std::find(made.begin(), made.end(), list.name) != made.end()) continue;  // one file, named again
        made.push_back(list.name);
        const std::string path = workspace.file(list.name);
        switch (list.kind) {
        case ListKind::File: write_file(path, list.bytes); break;
        case ListKind::Folder:
            if (::mkdir(path.c_str(), 0755) != 0) fail("cannot make " + path + ": " + std::strerror(errno));
            break;
        case ListKind::Missing: break;
        case ListKind::Utf16: write_file(path, "\xFF\xFE" + list.bytes); break;
        case ListKind::OutputIsAFolder: {
            write_file(path, list.bytes);
            const std::string output = workspace.file(output_name(list, fuzzCase.csvSource));
            if (::mkdir(output.c_str(), 0755) != 0) fail("cannot make " + output + ": " + std::strerror(errno));
            break;
        }
        case ListKind::BothOutputsAreTheCsv:
            write_file(path, list.bytes);
            if (::symlink(std::string(kCsvName).c_str(), workspace.file("data$.csv").c_str()) != 0)
                fail(std::string("cannot link data$.csv: ") + std::strerror(errno));
            break;
        }
    }
    for (const FuzzList& list : fuzzCase.lists) {
        const std::string output = workspace.file(output_name(list, fuzzCase.csvSource));
        struct stat st {};
        if (list.oldOutput && ::lstat(output.c_str(), &st) != 0)
            write_file(output, "an output of an earlier run, " + output_name(list, fuzzCase.csvSource) + "\r\n");
    }
}

// The message that stops the run at a list that cannot be handled; none for a list file it can write.
std::optional<RunMessage> failure_of(const FuzzList& list, const std::string& listPath, const std::string& outPath,
                                     const Workspace& workspace, CsvSource source) {
    using Kind = RunMessage::Kind;
    switch (list.kind) {
    case ListKind::File: return std::nullopt;
    case ListKind::Folder:
        return RunMessage{.kind = Kind::CannotOpen, .path = listPath, .cause = ErrorCause::system(EISDIR)};
    case ListKind::Missing:
        return RunMessage{.kind = Kind::CannotOpen, .path = listPath, .cause = ErrorCause::system(ENOENT)};
    case ListKind::Utf16: return RunMessage{.kind = Kind::FileIsUtf16, .path = listPath};
    case ListKind::OutputIsAFolder:
        return RunMessage{.kind = Kind::CannotCreate, .path = outPath, .cause = ErrorCause::system(EISDIR)};
    case ListKind::BothOutputsAreTheCsv:
        // A CSV from a pipe is no file: data.csv is then an output like any other.
        if (source == CsvSource::Pipe) return std::nullopt;
        return RunMessage{.kind = Kind::OutputIsTheCsv, .path = workspace.file("data$.csv")};
    }
    return std::nullopt;
}

// What the run must say and write: each list in turn as the plain reading of
// it alone gives, until one that cannot be handled stops the run with its message.
struct Expected {
    RunOutcome outcome = RunOutcome::Done;
    std::vector<RunMessage> messages;
    std::vector<std::string> statusTexts;          // of the written ones, spelt out apart from status_text
    std::vector<std::pair<std::string, std::string>> outputs;  // name, bytes, in the order written
};

Expected expected_run(const Workspace& workspace, const FuzzCase& fuzzCase, bool show) {
    Expected expected;
    // A UTF-16 CSV is refused when the pass opens it, before any output is
    // begun; the lists read before it are at least the first, always a file.
    if (fuzzCase.csv.starts_with("\xFF\xFE") || fuzzCase.csv.starts_with("\xFE\xFF")) {
        expected.outcome = RunOutcome::Failed;
        expected.messages.push_back(RunMessage{.kind = RunMessage::Kind::FileIsUtf16, .path = workspace.file(kCsvName)});
        return expected;
    }
    for (const FuzzList& list : fuzzCase.lists) {
        const std::string listPath = workspace.file(list.name);
        const std::string outName = output_name(list, fuzzCase.csvSource);
        const std::string outPath = workspace.file(outName);
        const std::optional<RunMessage> failure = failure_of(list, listPath, outPath, workspace, fuzzCase.csvSource);
        if (failure) {
            expected.outcome = RunOutcome::Failed;
            expected.messages.push_back(*failure);
            return expected;
        }
        const PlainOutput plain = plain_extraction(fuzzCase, list.bytes);
        if (show) std::fprintf(stderr, "  plain reading of %s: %s\n", list.name.c_str(), shown(plain.bytes).c_str());
        expected.messages.push_back(RunMessage{.kind = RunMessage::Kind::Written,
                                               .path = outPath,
                                               .count = plain.count,
                                               .unconverted = plain.unconverted,
                                               .rowsNotUsed = plain.rowsNotUsed,
                                               .conditionsNotUsed = plain.conditionsNotUsed,
                                               .rowsFoundNothing = rows_found_nothing(fuzzCase, plain)});
        // The count, and the remarks on the conditions the CSV's encoding cannot hold and on what the limits left out.
        std::string text = outPath + "へ " + std::to_string(plain.count) + "件　出力しました。";
        if (plain.unconverted > 0)
            text += "（CSVの文字コードにない文字を含む条件 " + std::to_string(plain.unconverted) + "個は一致しません）";
        if (plain.rowsNotUsed > 0)
            text += "（条件の行は300行までのため、残りの " + std::to_string(plain.rowsNotUsed) + "行は使いませんでした）";
        if (plain.conditionsNotUsed > 0)
            text += "（条件は1行に10個までのため、" + std::to_string(plain.conditionsNotUsed) + "個は使いませんでした）";
        if (fuzzCase.options.rowCounts)
            text += "（該当する行のなかった条件の行 " + std::to_string(rows_found_nothing(fuzzCase, plain)) + "行）";
        expected.statusTexts.push_back(std::move(text));
        // The row-count report first, as the run writes it, then the output.
        if (fuzzCase.options.rowCounts) expected.outputs.emplace_back(report_name(list), plain.report);
        expected.outputs.emplace_back(outName, plain.bytes);
    }
    return expected;
}

class MessageRecorder : public RunObserver {
public:
    void report(const RunMessage& message) override { messages.push_back(message); }
    std::vector<RunMessage> messages;
};

std::string outcome_name(RunOutcome outcome) {
    return outcome == RunOutcome::Done ? "done" : outcome == RunOutcome::Failed ? "failed" : "stopped";
}

void check(const FuzzCase& fuzzCase) {
    static Workspace workspace;
    prepare(workspace, fuzzCase);
    const Snapshot before = snapshot(workspace);

    const CsvStream stream(fuzzCase.csvSource, workspace.file(kCsvName), fuzzCase.csv);
    RunInputs inputs;
    inputs.csvFolder = workspace.path();
    inputs.csvFileName = kCsvName;
    if (stream.fd() >= 0) {
        inputs.csvFd = stream.fd();
        inputs.csvFileName = workspace.file(kCsvName);  // the name status texts give it
    }
    inputs.listFolder = workspace.path();
    for (const FuzzList& list : fuzzCase.lists) {
        // A list of the second folder names that folder itself.
        const std::size_t slash = list.name.find('/');
        if (slash == std::string::npos) inputs.listEntries.push_back(ListEntry{list.name, true});
        else inputs.listEntries.push_back(ListEntry{list.name.substr(slash + 1), true, workspace.file(list.name.substr(0, slash))});
    }
    inputs.headerOption = fuzzCase.headerOption;
    inputs.columnsFromFirstLine = fuzzCase.columnsFromFirstLine;
    inputs.encoding = fuzzCase.encoding;
    inputs.columns = fuzzCase.columns;
    inputs.options = fuzzCase.options;
    MessageRecorder observer;
    const RunOutcome outcome = run_extraction(inputs, observer, RunTuning{fuzzCase.blockSize, fuzzCase.workers, {}});

    // What the case is, for a report (and with TOVRIK_FUZZ_SHOW=1 for every input run).
    auto context = [&] {
        std::string text = "\n  case: " + describe(fuzzCase);
        for (const FuzzList& list : fuzzCase.lists) text += "\n  list " + describe(list) + ": " + shown(list.bytes);
        return text + "\n  CSV:  " + shown(fuzzCase.csv);
    };
    const bool show = std::getenv("TOVRIK_FUZZ_SHOW") != nullptr;
    if (show) std::fprintf(stderr, "%s\n", context().c_str());
    const Expected expected = expected_run(workspace, fuzzCase, show);

    // The messages in list order; the last one is what the window shows.
    auto texts = [](const std::vector<RunMessage>& messages) {
        std::string all;
        for (const RunMessage& message : messages) all += "\n    " + status_text(message);
        return all;
    };
    if (observer.messages != expected.messages)
        fail("the run said" + texts(observer.messages) + "\n  and not" + texts(expected.messages) + context());
    for (std::size_t i = 0; i < expected.statusTexts.size(); ++i)
        if (status_text(observer.messages[i]) != expected.statusTexts[i])
            fail("the status text is \"" + status_text(observer.messages[i]) + "\", not \"" +
                 expected.statusTexts[i] + "\"" + context());
    if (outcome != expected.outcome)
        fail("the run " + outcome_name(outcome) + ", not " + outcome_name(expected.outcome) + context());

    Snapshot after = before;
    for (const auto& [name, bytes] : expected.outputs) {
        after[name] = file_entry(bytes);
        const std::string written = read_file(workspace.file(name));
        if (written == bytes) continue;
        std::size_t at = 0;
        while (at < written.size() && at < bytes.size() && written[at] == bytes[at]) ++at;
        fail("the output " + name + " differs from the plain reading at byte " + std::to_string(at) +
             " (plain reading " + std::to_string(bytes.size()) + " bytes, run wrote " +
             std::to_string(written.size()) + ")\n  plain reading: " + shown(line_around(bytes, at)) +
             "\n  run wrote:     " + shown(line_around(written, at)) + context());
    }
    // Nothing else written, replaced or left behind: the outputs of the lists
    // after one that stopped the run keep their old bytes, or stay absent.
    const Snapshot found = snapshot(workspace);
    if (found != after) {
        std::string differences;
        for (const auto& [name, what] : found)
            if (!after.contains(name) || after.at(name) != what)
                differences += "\n    " + name + " is " + shown(what.substr(0, 200)) +
                               (after.contains(name) ? ", not " + shown(after.at(name).substr(0, 200))
                                                     : ", where nothing should be");
        for (const auto& [name, what] : after)
            if (!found.contains(name)) differences += "\n    " + name + " is missing";
        fail("the folder is not as the run should leave it:" + differences + context());
    }
}

}  // namespace
}  // namespace tovrik::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovrik::fuzz::check(tovrik::fuzz::decode_case(data, size));
    return 0;
}
