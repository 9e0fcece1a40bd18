// libFuzzer target: one input makes a list file and a CSV (see fuzz_case.h),
// the real extraction runs on them as files in a temporary folder (the CSV
// read by its path, through an open descriptor or from a pipe), and its output
// must equal, byte for byte, what the plain reading of the two files gives
// (plain_extraction.h). Built without NDEBUG, so the core's own checks
// of every fast decision against the reference run as well.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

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

// One folder for the whole fuzzing process; each input overwrites its files.
class Workspace {
public:
    Workspace() {
        const char* base = std::getenv("TMPDIR");
        path_ = std::string(base && *base ? base : "/tmp") + "/tovrik-fuzz-XXXXXX";
        if (!::mkdtemp(path_.data())) fail("cannot make a temporary folder: " + std::string(std::strerror(errno)));
    }
    ~Workspace() {
        for (const char* name : {kCsv, kList, kOutput}) ::unlink(file(name).c_str());
        ::rmdir(path_.c_str());
    }
    const std::string& path() const { return path_; }
    std::string file(const char* name) const { return path_ + "/" + name; }

    static constexpr const char* kCsv = "data.csv";
    static constexpr const char* kList = "codes.lst";
    static constexpr const char* kOutput = "codes.csv";

private:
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

class StatusRecorder : public RunObserver {
public:
    void report(const RunMessage& message) override { last = status_text(message); }
    std::string last;
};

void check(const FuzzCase& fuzzCase) {
    static Workspace workspace;
    write_file(workspace.file(Workspace::kCsv), fuzzCase.csv);
    write_file(workspace.file(Workspace::kList), fuzzCase.list);
    ::unlink(workspace.file(Workspace::kOutput).c_str());

    const CsvStream stream(fuzzCase.csvSource, workspace.file(Workspace::kCsv), fuzzCase.csv);

    RunInputs inputs;
    inputs.csvFolder = workspace.path();
    inputs.csvFileName = Workspace::kCsv;
    if (stream.fd() >= 0) {
        inputs.csvFd = stream.fd();
        inputs.csvFileName = workspace.file(Workspace::kCsv);  // the name status texts give it
    }
    inputs.listFolder = workspace.path();
    inputs.listEntries = {ListEntry{Workspace::kList, true}};
    inputs.headerOption = fuzzCase.headerOption;
    inputs.columnsFromFirstLine = fuzzCase.columnsFromFirstLine;
    inputs.encoding = fuzzCase.encoding;
    inputs.columns = fuzzCase.columns;
    StatusRecorder observer;
    const RunOutcome outcome = run_extraction(inputs, observer, RunTuning{fuzzCase.blockSize, fuzzCase.workers, {}});

    // What the case is, for a report (and with TOVRIK_FUZZ_SHOW=1 for every input run).
    auto context = [&] {
        return "\n  case: " + describe(fuzzCase) + "\n  list: " + shown(fuzzCase.list) + "\n  CSV:  " +
               shown(fuzzCase.csv);
    };
    if (std::getenv("TOVRIK_FUZZ_SHOW")) std::fprintf(stderr, "%s\n", context().c_str());
    if (outcome != RunOutcome::Done) fail("the run did not finish; its status: " + observer.last + context());

    const PlainOutput plain = plain_extraction(fuzzCase);
    if (std::getenv("TOVRIK_FUZZ_SHOW")) std::fprintf(stderr, "  plain reading: %s\n", shown(plain.bytes).c_str());
    const std::string written = read_file(workspace.file(Workspace::kOutput));
    if (written != plain.bytes) {
        std::size_t at = 0;
        while (at < written.size() && at < plain.bytes.size() && written[at] == plain.bytes[at]) ++at;
        fail("the output differs from the plain reading at byte " + std::to_string(at) + " (plain reading " +
             std::to_string(plain.bytes.size()) + " bytes, run wrote " + std::to_string(written.size()) +
             ")\n  plain reading: " + shown(line_around(plain.bytes, at)) +
             "\n  run wrote:     " + shown(line_around(written, at)) + context());
    }
    // The count, and the remarks on the conditions the CSV's encoding cannot hold and on what the limits left out.
    std::string expectedStatus =
        workspace.file(Workspace::kOutput) + "へ " + std::to_string(plain.count) + "件　出力しました。";
    if (plain.unconverted > 0)
        expectedStatus += "（CSVの文字コードにない文字を含む条件 " + std::to_string(plain.unconverted) + "個は一致しません）";
    if (plain.rowsNotUsed > 0)
        expectedStatus += "（条件の行は300行までのため、残りの " + std::to_string(plain.rowsNotUsed) + "行は使いませんでした）";
    if (plain.conditionsNotUsed > 0)
        expectedStatus += "（条件は1行に10個までのため、" + std::to_string(plain.conditionsNotUsed) + "個は使いませんでした）";
    if (observer.last != expectedStatus)
        fail("the status text is \"" + observer.last + "\", not \"" + expectedStatus + "\"" + context());
}

}  // namespace
}  // namespace tovrik::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovrik::fuzz::check(tovrik::fuzz::decode_case(data, size));
    return 0;
}
