#pragma once
// Shared helpers for the extraction tests: a temporary folder that cleans up
// after itself, byte-exact file reading and writing, and a status recorder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <atomic>
#include <initializer_list>
#include <random>
#include <span>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

#include "extract/extraction_run.h"

namespace tovrik::test {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// A path as the program spells it: "/" in name becomes the system's separator.
std::string native(std::string path);

// A fresh folder made with mkdtemp (on Windows in the user's temporary
// folder), removed with everything in it at the end. path() is the folder's
// real path (no links), as getcwd would report it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // name may hold "/" between folders, on every system.
    std::string file(const std::string& name) const { return path_ + kSeparator + native(name); }

private:
    std::string path_;
};

// Sets the immutable flag on a folder, so that not even root can add to it,
// and clears it again at the end. ok() is false when the file system refuses.
class ImmutableFolder {
public:
    explicit ImmutableFolder(std::string path);
    ~ImmutableFolder();
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;
    bool ok() const { return ok_; }

private:
    std::string path_;
    bool ok_ = false;
};

// The paths below are the program's: the file system's bytes on POSIX
// systems, UTF-8 on Windows.
std::filesystem::path fs_path(const std::string& path);

void write_file(const std::string& path, std::string_view bytes);
std::string read_file(const std::string& path);  // fails the test when it cannot
bool exists(const std::string& path);
// Names in a folder, dot files included, sorted.
std::vector<std::string> folder_entries(const std::string& folder);

void make_folder(const std::string& path);  // fails the test when it cannot
// A folder in dir, of nested folders, whose path has exactly length bytes.
std::string deep_folder(const TempFolder& dir, std::size_t length);
void remove_file(const std::string& path);

// Descriptors of the C runtime, as the program takes standard input: opened
// for reading as bytes (-1 when the file cannot be opened), and a pipe's two
// ends.
int open_for_reading(const std::string& path);
bool make_pipe(int ends[2]);
// Writes what it can to a descriptor; false once a write fails (the reader is gone).
bool write_to(int fd, std::string_view bytes);
void close_descriptor(int fd);

// A pipe, as a program piping into standard input makes, filled by a thread
// of this process: with the given bytes and then closed, or, from kEndless,
// with lines of "x,<n>,tokyo" until the reader is gone. A write to a pipe
// whose reader has gone fails instead of ending this process.
class PipeFeed {
public:
    struct Endless {};
    static constexpr Endless kEndless{};

    explicit PipeFeed(std::string bytes);
    // The bytes a piece at a time, with a pause after each, so that a reader
    // gets them over many short reads.
    PipeFeed(std::string bytes, std::size_t piece);
    explicit PipeFeed(Endless);
    ~PipeFeed();
    PipeFeed(const PipeFeed&) = delete;
    PipeFeed& operator=(const PipeFeed&) = delete;

    int read_end() const { return readEnd_; }
    // Once the reader (a child process) holds the read end, this process lets go of it.
    void close_read_end();
    std::size_t written() const { return written_; }

private:
    void start(std::string bytes, bool endless, std::size_t piece);

    void (*previousSigpipe_)(int) = nullptr;
    int readEnd_ = -1;
    std::thread writer_;
    std::atomic<std::size_t> written_{0};
};

// A path of the build (the tool, the fixtures) as this program names it.
std::string build_path(const char* path);
std::string fixture_path(const std::string& name);
std::string fixture_bytes(const std::string& name);

// Each line followed by CR LF.
std::string crlf_lines(const std::vector<std::string>& lines);

// "<prefix>0,<prefix>1,...,<prefix><n-1>"
std::string fields(int n, const std::string& prefix = "f");

// The 256 byte values in order.
std::string every_byte();

// length bytes, each drawn from alphabet; or length pieces, each one of the
// strings of alphabet.
std::string random_text(std::mt19937& rng, std::size_t length, std::string_view alphabet);
std::string random_text(std::mt19937& rng, std::size_t length, std::span<const std::string> alphabet);

ColumnSelection columns_of(std::initializer_list<int> chosen);
ColumnSelection all_columns();

// Keeps what a run reports, as data.
class RecordingObserver : public RunObserver {
public:
    void report(const RunMessage& message) override { messages.push_back(message); }
    RunMessage last() const { return messages.empty() ? RunMessage{} : messages.back(); }
    std::vector<RunMessage> messages;
};

// Messages as a run reports them.
RunMessage written(const std::string& outPath, std::int64_t count);
RunMessage cannot_open(const std::string& path, ErrorCause cause);
RunMessage cannot_read(const std::string& path, ErrorCause cause);

// Causes as the system the tests run on gives them: a file or a folder on
// its path that is not there, a folder opened as a file.
ErrorCause file_not_found();
ErrorCause folder_not_found();
ErrorCause is_a_folder();
inline const ErrorCause kNotAFile{.kind = ErrorCause::Kind::NotAFile};

// Paths that cannot be opened as a file to read, with the cause each gives:
// a file that is not there, a folder, a file in a folder that is not there,
// and what has no end or would block (a FIFO without a writer, made in
// folder; a device).
struct UnreadablePath {
    std::string path;
    ErrorCause cause;
};
std::vector<UnreadablePath> unreadable_paths(const TempFolder& folder);

// "<outPath>へ <count>件　出力しました。", the text the user sees.
std::string written_text(const std::string& outPath, std::int64_t count);

}  // namespace tovrik::test

namespace tovrik {
// A message in a test's failure: its kind and cause as numbers, and its status text.
void PrintTo(const RunMessage& message, std::ostream* out);
void PrintTo(const ErrorCause& cause, std::ostream* out);
}  // namespace tovrik
