/*
 * Carries out the shared test helpers declared in test_support.h. Paths are kept as the program
 * spells them (UTF-8 on Windows) and become filesystem paths only through fs_path, with
 * program_path turning them back. TempFolder and ImmutableFolder undo their work in their
 * destructors, and file and folder helpers report trouble through gtest failures instead of
 * throwing. PipeFeed fills a pipe from a thread of its own while the test hands the read end to
 * the code under test. Its destructor closes that read end before joining the thread, so a writer
 * blocked on a full pipe fails its write and ends.
 */
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "extract/text/utf16.h"

namespace tovrik::test {

// Every '/' is replaced; on POSIX kSeparator is '/' itself, so the path comes back unchanged.
std::string native(std::string path) {
    std::replace(path.begin(), path.end(), '/', kSeparator);
    return path;
}

std::filesystem::path fs_path(const std::string& path) {
#ifdef _WIN32
    // The UTF-8 path becomes UTF-16, and each 16-bit unit is copied into a wchar_t, which is 16
    // bits on Windows.
    const std::u16string wide = utf16_of(path);
    return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
#else
    return std::filesystem::path(path);
#endif
}

namespace {

// The reverse of fs_path: a filesystem path back to the program's spelling, UTF-8 on Windows.
std::string program_path(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::wstring wide = path.wstring();
    return utf8_of(std::u16string(wide.begin(), wide.end()));
#else
    return path.string();
#endif
}

}  // namespace

#ifdef _WIN32
TempFolder::TempFolder() {
    wchar_t base[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
    // A result of 0 is a failure, and one above MAX_PATH is the size a buffer would need; either
    // leaves path_ empty, so the destructor removes nothing.
    if (length == 0 || length > MAX_PATH) {
        ADD_FAILURE() << "GetTempPathW failed";
        return;
    }
    std::random_device random;
    // Up to 100 random names are tried. Only a clash with an existing folder tries again; any
    // other error stops at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring folder = std::wstring(base, length) + L"tovrik-test-" + std::to_wstring(random());
        if (::CreateDirectoryW(folder.c_str(), nullptr)) {
            // The long form of every name on the way, as GetCurrentDirectory reports it.
            std::error_code ec;
            const std::filesystem::path real = std::filesystem::canonical(folder, ec);
            // When canonical fails, the folder's path as built is kept.
            path_ = program_path(ec ? std::filesystem::path(folder) : real);
            return;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    ADD_FAILURE() << "CreateDirectoryW failed: " << ::GetLastError();
}
#else
TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the XXXXXX in place, which is why it is
    // given pattern.data().
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tovrik-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
        return;
    }
    char real[PATH_MAX];
    // realpath resolves links (as when the temporary folder is itself a link), so that path()
    // matches getcwd; if it fails, the mkdtemp name is kept.
    path_ = ::realpath(pattern.c_str(), real) ? std::string(real) : pattern;
}
#endif

TempFolder::~TempFolder() {
    // An empty path_ means the constructor failed and there is nothing to remove.
    if (path_.empty()) return;
    std::error_code ec;
    // With an error_code, remove_all cannot throw from the destructor, and a failed removal is
    // ignored.
    std::filesystem::remove_all(fs_path(path_), ec);
}

namespace {

#ifdef _WIN32
// Windows has no flag that keeps the owner of a folder from writing to it.
bool set_immutable(const std::string&, bool) { return false; }
#else

bool set_immutable(const std::string& path, bool on) {
    // The folder is opened only to get a descriptor for the flag ioctls.
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    // The current flags are read first so that only FS_IMMUTABLE_FL changes and every other flag
    // is written back as it was.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
#endif

}  // namespace

ImmutableFolder::ImmutableFolder(std::string path) : path_(std::move(path)) {
    ok_ = set_immutable(path_, true);
}

ImmutableFolder::~ImmutableFolder() {
    // The flag is cleared only when this object set it.
    if (ok_) set_immutable(path_, false);
}

void write_file(const std::string& path, std::string_view bytes) {
    std::ofstream out(fs_path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is checked once after the write, so a failed open or write shows as a single test
    // failure.
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string read_file(const std::string& path) {
    std::ifstream in(fs_path(path), std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::ostringstream text;
    // Streaming rdbuf copies the whole file, bytes as they are.
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing.
    return std::filesystem::exists(std::filesystem::symlink_status(fs_path(path), ec));
}

std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // On an error the iterator starts at its end, so a folder that cannot be read gives an empty
    // list; "." and ".." are never listed.
    for (const auto& entry : std::filesystem::directory_iterator(fs_path(folder), ec))
        names.push_back(program_path(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

void make_folder(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::create_directory(fs_path(path), ec)) ADD_FAILURE() << "cannot make the folder " << path;
}

std::string deep_folder(const TempFolder& dir, std::size_t length) {
    std::string path = dir.path();
    // Folders of 200 'd's are added while more than 256 bytes are still to go, and then one last
    // folder fills the rest. For example, a 20-byte dir and length 500 give 221, then 422, and
    // finally a separator and 77 'e's, for 500.
    while (length - path.size() > 256) {
        path += kSeparator + std::string(200, 'd');
        make_folder(path);
    }
    // The separator takes one of the remaining bytes, hence the - 1.
    path += kSeparator + std::string(length - path.size() - 1, 'e');
    make_folder(path);
    return path;
}

void remove_file(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(fs_path(path), ec);
}

#ifdef _WIN32
int open_for_reading(const std::string& path) {
    // _O_NOINHERIT keeps the descriptor out of child processes, as O_CLOEXEC does on POSIX.
    return ::_wopen(fs_path(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

// The pipe is given a 64 KiB buffer; its ends are binary and are not inherited.
bool make_pipe(int ends[2]) { return ::_pipe(ends, 1 << 16, _O_BINARY | _O_NOINHERIT) == 0; }

bool write_to(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // Each write is at most 1 MiB, since _write takes an unsigned count. A partial write goes
        // on with the bytes left.
        const int done = ::_write(fd, bytes.data(), static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1 << 20)));
        if (done <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

void close_descriptor(int fd) { ::_close(fd); }
#else
int open_for_reading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

bool make_pipe(int ends[2]) { return ::pipe2(ends, O_CLOEXEC) == 0; }

bool write_to(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A short write goes on with the rest, and any result of zero or below gives false.
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

void close_descriptor(int fd) { ::close(fd); }
#endif

// On POSIX the build's path is already the program's.
std::string build_path(const char* path) {
#ifdef _WIN32
    return "Z:" + native(path);  // wine shows the Linux file system as drive Z:
#else
    return path;
#endif
}

// TOVRIK_FIXTURES is a path given by the build; the fixture's name is added after a separator.
std::string fixture_path(const std::string& name) { return build_path(TOVRIK_FIXTURES) + kSeparator + name; }

std::string fixture_bytes(const std::string& name) { return read_file(fixture_path(name)); }

std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string fields(int n, const std::string& prefix) {
    std::string line;
    // fields(3, "f") gives "f0,f1,f2"; n of zero or less gives "".
    for (int i = 0; i < n; ++i) line += (i ? "," : "") + prefix + std::to_string(i);
    return line;
}

std::string every_byte() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

// alphabet must not be empty; with size 0, size() - 1 wraps and the index is out of range.
std::string random_text(std::mt19937& rng, std::size_t length, std::string_view alphabet) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
    return text;
}

std::string random_text(std::mt19937& rng, std::size_t length, std::span<const std::string> alphabet) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
    return text;
}

ColumnSelection columns_of(std::initializer_list<int> chosen) {
    ColumnSelection columns{};
    // Each chosen index must be below the selection's size; operator[] does not check it.
    for (int c : chosen) columns[static_cast<std::size_t>(c)] = true;
    return columns;
}

ColumnSelection all_columns() {
    ColumnSelection columns{};
    columns.fill(true);
    return columns;
}

RunMessage written(const std::string& outPath, std::int64_t count) {
    // Members not named keep their default values.
    return {.kind = RunMessage::Kind::Written, .path = outPath, .count = count};
}

RunMessage cannot_open(const std::string& path, ErrorCause cause) {
    return {.kind = RunMessage::Kind::CannotOpen, .path = path, .cause = std::move(cause)};
}

RunMessage cannot_read(const std::string& path, ErrorCause cause) {
    return {.kind = RunMessage::Kind::CannotRead, .path = path, .cause = std::move(cause)};
}

#ifdef _WIN32
// Windows codes as the system reports them; on POSIX both kinds of missing path give ENOENT.
ErrorCause file_not_found() { return ErrorCause::system(ERROR_FILE_NOT_FOUND); }
ErrorCause folder_not_found() { return ErrorCause::system(ERROR_PATH_NOT_FOUND); }
// Windows says access is denied; the program tells a folder itself.
ErrorCause is_a_folder() { return ErrorCause::errno_value(EISDIR); }
#else
ErrorCause file_not_found() { return ErrorCause::system(ENOENT); }
ErrorCause folder_not_found() { return ErrorCause::system(ENOENT); }
ErrorCause is_a_folder() { return ErrorCause::system(EISDIR); }
#endif

std::vector<UnreadablePath> unreadable_paths(const TempFolder& folder) {
    // The first three hold on every system; the rest depend on what the system has.
    std::vector<UnreadablePath> paths = {
        {folder.file("missing.csv"), file_not_found()},
        {folder.path(), is_a_folder()},
        {folder.file("sub/missing.csv"), folder_not_found()},
    };
#ifdef _WIN32
    // NUL is a device and not a file.
    paths.push_back({"NUL", kNotAFile});
#else
    // Opening a FIFO with no writer would block, so it stands for what cannot be read as a file.
    // If mkfifo fails, the test fails and the list goes on without it.
    if (::mkfifo(folder.file("fifo.csv").c_str(), 0644) == 0) {
        paths.push_back({folder.file("fifo.csv"), kNotAFile});
    } else {
        ADD_FAILURE() << "mkfifo: " << std::strerror(errno);
    }
    paths.push_back({"/dev/null", kNotAFile});
    paths.push_back({"/dev/zero", kNotAFile});
#endif
    return paths;
}

std::string written_text(const std::string& outPath, std::int64_t count) {
    return status_text(written(outPath, count));
}

PipeFeed::PipeFeed(std::string bytes) { start(std::move(bytes), false, 0); }

PipeFeed::PipeFeed(std::string bytes, std::size_t piece) { start(std::move(bytes), false, piece); }

PipeFeed::PipeFeed(Endless) { start({}, true, 0); }

void PipeFeed::start(std::string bytes, bool endless, std::size_t piece) {
#ifdef SIGPIPE
    // With SIGPIPE ignored, a write to a pipe whose reader has gone fails with EPIPE and no longer
    // ends the process; the destructor restores the old handler.
    previousSigpipe_ = std::signal(SIGPIPE, SIG_IGN);
#endif
    int ends[2];
    // On failure readEnd_ stays -1 and no thread starts, so the destructor has nothing to join.
    if (!make_pipe(ends)) {
        ADD_FAILURE() << "pipe";
        return;
    }
    readEnd_ = ends[0];
    // The thread owns the write end and the bytes, which are moved into it.
    writer_ = std::thread([this, fd = ends[1], block = std::move(bytes), endless, piece]() mutable {
        // An endless feed first builds a block of at least 1 MiB of numbered lines, then sends it
        // over and over.
        for (int i = 0; endless && block.size() < (1 << 20); ++i) block += "x," + std::to_string(i) + ",tokyo\r\n";
        // A piece of zero sends the whole block in one write_to call.
        const std::size_t step = piece > 0 ? piece : block.size();
        auto write_block = [&] {
            for (std::size_t at = 0; at < block.size(); at += step) {
                const std::string_view part = std::string_view(block).substr(at, step);
                if (!write_to(fd, part)) return false;  // the reader is gone
                // written_ is atomic because the test thread reads it through written() while this
                // thread adds to it.
                written_ += part.size();
                if (piece > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return true;
        };
        // A fixed feed sends its block once; an endless one repeats it until a write fails.
        while (write_block() && endless) {
        }
        // Closing the write end is what gives the reader end of file.
        close_descriptor(fd);
    });
}

PipeFeed::~PipeFeed() {
    close_read_end();  // a writer still writing stops on EPIPE
    // The join waits for the writer, which can only end once its last write has returned or
    // failed.
    if (writer_.joinable()) writer_.join();
#ifdef SIGPIPE
    std::signal(SIGPIPE, previousSigpipe_);
#endif
}

void PipeFeed::close_read_end() {
    // Safe to call again: the descriptor is closed only once, and read_end() then gives -1.
    if (readEnd_ >= 0) close_descriptor(readEnd_);
    readEnd_ = -1;
}

}  // namespace tovrik::test

namespace tovrik {

// gtest finds these PrintTo overloads in namespace tovrik and uses them to show values in failure
// messages.
void PrintTo(const ErrorCause& cause, std::ostream* out) {
    *out << "cause " << static_cast<int>(cause.kind) << " " << cause.code << " \"" << reason_text(cause) << "\"";
}

void PrintTo(const RunMessage& message, std::ostream* out) {
    *out << "kind " << static_cast<int>(message.kind) << ", ";
    // The cause is shown with the same format as the ErrorCause overload above.
    PrintTo(message.cause, out);
    *out << ": \"" << status_text(message) << "\"";
}

}  // namespace tovrik
