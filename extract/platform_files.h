#pragma once
// The file-system calls the extraction makes, one implementation for POSIX
// systems (platform_files_posix.cpp) and one for Windows
// (platform_files_windows.cpp); nothing else in extract/ calls the system.
//
// Paths are byte strings: the file system's own bytes on POSIX, UTF-8 on
// Windows, made UTF-16 in each Windows call. Files are always read and
// written as bytes: no line-end translation, no end at 0x1A.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tovrik::platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
using NativeFile = void*;  // a HANDLE
#else
inline constexpr char kPathSeparator = '/';
using NativeFile = int;  // a descriptor
#endif

// An input open for reading.
class InputFile {
public:
    // A regular file. Throws FileError naming path when it cannot be opened,
    // is a folder or is not a regular file: a pipe, a device or a socket is
    // refused before anything is read (a FIFO without a writer would block for
    // ever, a pipe read for column names would be drained, /dev/zero has no end).
    static InputFile open_regular(const std::string& path);
    // A stream already open, such as standard input (a C runtime descriptor on
    // Windows), read from where it stands; it is not closed. name is what error
    // texts call it; a folder is refused.
    static InputFile from_stream(int fd, const std::string& name);

    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&&) = delete;
    InputFile(const InputFile&) = delete;
    ~InputFile();

    // Up to size bytes; 0 at the end. Throws FileError naming the file.
    std::size_t read(char* into, std::size_t size);
    // Bytes there were to read when it was opened; 0 when not known (a pipe).
    std::uint64_t size_left() const { return sizeLeft_; }
    // Whether read_at can be used: a regular file.
    bool can_read_at() const { return seekable_; }
    // Up to size bytes from `offset` bytes past where the first read began,
    // without moving where read goes on; 0 at the end. Throws FileError.
    std::size_t read_at(std::uint64_t offset, char* into, std::size_t size);

private:
    InputFile(NativeFile file, bool owned, std::string name, std::uint64_t sizeLeft, bool seekable = false,
              std::uint64_t start = 0)
        : file_(file), owned_(owned), name_(std::move(name)), sizeLeft_(sizeLeft), seekable_(seekable),
          start_(start) {}

    NativeFile file_;
    bool owned_;
    std::string name_;
    std::uint64_t sizeLeft_;
    bool seekable_;
    std::uint64_t start_;  // where the first read began in the file
};

// A new file that an output is written to before it takes its name. Errors
// name the target, the file the user asked for.
class TemporaryFile {
public:
    // Creates a file of a name not yet taken: base followed by a few random
    // characters. Throws FileError (cannot create target) when it cannot.
    TemporaryFile(const std::string& base, const std::string& target);
    // Closes the file if still open; the file itself stays (see remove_file).
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& path() const { return path_; }
    // All of bytes; throws FileError (cannot write to target).
    void write(std::string_view bytes);
    // Closes the file; throws FileError (cannot write to target) when the
    // last of its bytes cannot be written.
    void close();
    // Moves the closed file over the target, replacing a file of that name in
    // one step; throws FileError (cannot create target) when it cannot.
    void replace_target();
    // Closes the file without throwing (for a file about to be removed).
    void close_quietly() noexcept;

private:
    std::string path_;
    std::string target_;
    NativeFile file_;
    bool open_ = false;
};

// Removes a file; false when it cannot.
bool remove_file(const std::string& path) noexcept;

// Whether two paths name one file on disk (another spelling, a link); false
// when either cannot be looked at.
bool same_file(const std::string& a, const std::string& b);
// Whether a stream already open (a C runtime descriptor) is the file at path.
bool same_file(int fd, const std::string& path);

// Whether a file name of this many bytes and the given extra ASCII
// characters fits in one name of the file system.
bool name_fits(const std::string& name, std::size_t extraAscii);

#ifdef _WIN32
// A path as the W functions of Windows take it: UTF-16, and made whole with
// the \\?\ prefix when it is too long for the usual limit of 260.
std::wstring windows_path(const std::string& path);
#endif

}  // namespace tovrik::platform
