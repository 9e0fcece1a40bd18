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
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tovrik::platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
using NativeFile = void*;  // a HANDLE
inline constexpr std::int64_t kTimeUnitsPerSecond = 10000000;  // FILETIME's 100 ns
#else
inline constexpr char kPathSeparator = '/';
using NativeFile = int;  // a descriptor
inline constexpr std::int64_t kTimeUnitsPerSecond = 1000000000;  // nanoseconds
#endif

// An input open for reading.
class InputFile {
public:
    // What tells that a file has changed: its size, when its bytes were last
    // written and when anything of it last changed. A program can set the
    // first time back (touch -d), never the second: a file written in place to
    // the same size and given back its old modification time shows in it.
    // Times are in kTimeUnitsPerSecond.
    struct Stamp {
        std::uint64_t size = 0;
        std::int64_t modified = 0;  // POSIX st_mtim, Windows LastWriteTime
        std::int64_t changed = 0;   // POSIX st_ctim, Windows ChangeTime
        bool operator==(const Stamp&) const = default;
    };

    // A regular file. Throws FileError naming path when it cannot be opened,
    // is a folder or is not a regular file: a pipe, a device or a socket is
    // refused before anything is read (a FIFO without a writer would block for
    // ever, a pipe read for column names would be drained, /dev/zero has no end).
    // On Windows no other program may write the file while it is open, unless
    // one already holds it open for writing (a spreadsheet that shows it, say):
    // then only the check at its end (see read) guards it.
    static InputFile open_regular(const std::string& path);
    // A stream already open, such as standard input (a C runtime descriptor on
    // Windows), read from where it stands; it is not closed. name is what error
    // texts call it; a folder is refused.
    static InputFile from_stream(int fd, const std::string& name);

    // The same open file once more, read from where its first read began:
    // a later pass over a CSV reads the very file the first pass read, not
    // one that has taken its name since. Checked against the stamp it had
    // when first opened, so a change in place in between fails as a change.
    // Throws FileError naming the file. Only for a file (can_read_at).
    InputFile read_again() const;

    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&&) = delete;
    InputFile(const InputFile&) = delete;
    ~InputFile();

    // Up to size bytes; 0 at the end. Throws FileError naming the file. A file
    // (not a pipe) that changed while it was read, so that the bytes read may
    // belong to neither its old nor its new content, throws FileError (cannot
    // read, changed during the run): more bytes than it had at the start, its
    // end before them, or another stamp at its end. On POSIX systems, where
    // those bytes disagree with a stamp that has not changed, the size was
    // never the file's length (a file of /proc): FileError (cannot read, size
    // not known).
    std::size_t read(char* into, std::size_t size);
    // Bytes there were to read when it was opened; 0 when not known (a pipe).
    std::uint64_t size_left() const { return sizeLeft_; }
    // Whether read_at can be used: a regular file.
    bool can_read_at() const { return seekable_; }
    // The file's stamp when it was opened (its whole size, not only what is
    // left to read); only for a file that can_read_at.
    const Stamp& stamp_at_open() const { return stamp_; }
    // Where the first read began in the file: 0 but for a stream handed over
    // past its start.
    std::uint64_t start() const { return offset_; }
    // Up to size bytes from `offset` bytes past where the first read began,
    // without moving where read goes on; 0 at the end. Throws FileError.
    std::size_t read_at(std::uint64_t offset, char* into, std::size_t size);

    // Reading a file at its offsets from several threads at once: the bytes
    // before size_left() are read in pieces, in any order, and the file is
    // checked once they are all read. Only for a file that can_read_at.
    //
    // Exactly size bytes from `offset` bytes past where the first read began,
    // which must lie within size_left(): fewer are there only when the file
    // was cut short, which throws FileError as read does for a change. Where
    // read goes on is left undefined: call no read after it. Safe to call
    // from several threads at once.
    void read_exactly_at(std::uint64_t offset, char* into, std::size_t size) const;
    // Throws FileError as read does at the file's end when the file is not
    // as it was when opened (its size, its times): for a file read at its
    // offsets, once every piece of it has been read.
    void check_unchanged() const;

private:
    InputFile(NativeFile file, bool owned, std::string name, std::uint64_t sizeLeft, bool seekable = false,
              std::uint64_t offset = 0)
        : file_(file), owned_(owned), name_(std::move(name)), sizeLeft_(sizeLeft), seekable_(seekable),
          offset_(offset) {}
    // From now on reads are checked against the file's stamp at this moment.
    void watch(const Stamp& start) {
        watched_ = true;
        stamp_ = start;
    }
    void check_at_end();
    [[noreturn]] void changed() const;

    NativeFile file_;
    bool owned_;
    std::string name_;
    std::uint64_t sizeLeft_;
    bool seekable_;
    std::uint64_t offset_;  // where the first read began in the file
    bool watched_ = false;  // a file whose size is known: not a pipe
    Stamp stamp_;           // its size and time of change when opened
    std::uint64_t read_ = 0;  // bytes read so far
};

// A new file that an output is written to before it takes its name. Errors
// name the target, the file the user asked for.
//
// Whatever ends the program before keep(), the file goes with it where the
// system allows: on Linux it is made without a name (O_TMPFILE) where the
// file system can, on Windows it is marked to be deleted when its handle
// closes. Elsewhere it has its temporary name from the start, and
// extract/platform/signal_cleanup.h removes it on the stop signals.
class TemporaryFile {
public:
    // Creates a file beside target, of a name not yet taken: base (the
    // target's folder and a name's start) followed by a few random
    // characters; on Linux the name comes only with keep(). Throws FileError
    // (cannot create target) when it cannot.
    TemporaryFile(const std::string& base, const std::string& target);
    // Closes the file if still open; a named file itself stays (see remove).
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // The file's temporary name in full; empty while it has none.
    const std::string& path() const { return path_; }
    // All of bytes; throws FileError (cannot write to target).
    void write(std::string_view bytes);
    // Puts the bytes written on the disk, so that a power cut after the
    // target is replaced finds them there; throws FileError (cannot write to
    // target).
    void sync();
    // Makes the file outlive its handle and the program: a file without a name
    // gets the target's own name where no file stands there (path() is then
    // the target's path, and replace_target has no name to change), else its
    // temporary name (path()); a file marked for deletion loses the mark. A
    // file that is to replace another takes its mode, and on POSIX systems its
    // owner and group where the program may give them. Throws FileError
    // (cannot create target).
    void keep();
    // Closes the file; throws FileError (cannot write to target) when the
    // last of its bytes cannot be written.
    void close();
    // Moves the kept, closed file over the target, replacing a file of that
    // name in one step, and puts the change of names on the disk too; throws
    // FileError (cannot create target) when it cannot.
    void replace_target();
    // Closes the file without throwing (for a file about to be removed).
    void close_quietly() noexcept;
    // Removes the file by the name it has before replace_target (its
    // temporary name, or the target's where keep gave it that one, no file
    // having stood there), if it has one; false when it cannot.
    bool remove() noexcept;

    // Whether new files start without a name where the system can; tests turn
    // it off to take the route of the file systems that cannot.
    static void allow_unnamed(bool allowed);

private:
    std::string path_;
    std::string target_;
    NativeFile file_;
    bool open_ = false;
#ifdef _WIN32
    bool marked_ = false;  // to be deleted when its handle closes
#else
    // Bytes written, and how many of them the system was asked to start
    // putting on the disk (Linux): a large output is then mostly on the
    // disk by the time sync() waits for it.
    std::uint64_t written_ = 0, writebackAsked_ = 0;
    void make_named(const std::string& prefix);
    void take_owner_and_mode_of_target() noexcept;
    void sync_folder() noexcept;

    int folder_ = -1;         // the folder of target, open: names are taken in it
    std::shared_ptr<struct OpenFolder> folderHold_;  // keeps folder_ open; the files of one folder share it
    std::string folderPath_;  // its path, with the separator at its end
    // The file's name in the folder: empty while unnamed; the temporary name,
    // or targetName_ when atTarget_.
    std::string name_;
    bool atTarget_ = false;   // kept under the target's own name, where no file stood
    std::string prefix_;      // what a temporary name starts with
    std::string targetName_;  // the target's name in the folder
#endif
};

#ifndef _WIN32
// A folder held open for the temporary files made in it; closed when the last goes.
struct OpenFolder {
    explicit OpenFolder(int descriptor) : fd(descriptor) {}
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int fd;
};
// The folder at path ("" for the current one), open once however many ask
// for it at a time; null, with err set, when it cannot be opened.
std::shared_ptr<OpenFolder> open_shared_folder(const std::string& path, int& err);
#endif

// Whether two paths name one file on disk (another spelling, a link); false
// when either cannot be looked at.
bool same_file(const std::string& a, const std::string& b);
// Whether a stream already open (a C runtime descriptor) is the file at path.
bool same_file(int fd, const std::string& path);

// Whether path names a folder (false when nothing, or a file, stands there).
bool is_folder(const std::string& path);

// Whether a file name of this many bytes and the given extra ASCII
// characters fits in one name of the file system.
bool name_fits(const std::string& name, std::size_t extraAscii);

#ifdef _WIN32
// A path as the W functions of Windows take it: UTF-16, and made whole with
// the \\?\ prefix when it is too long for the usual limit of 260, or when
// an absolute path has a name that ends in a dot or a space.
std::wstring windows_path(const std::string& path);
#endif

}  // namespace tovrik::platform
