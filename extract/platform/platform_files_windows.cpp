// The file-system calls of extract/platform/platform_files.h on Windows: the W
// functions with UTF-16 paths, handles read and written as bytes.

#include "extract/platform/platform_files.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <io.h>
#include <mutex>
#include <random>

#include "extract/file_error.h"
#include "extract/platform/windows_path_spelling.h"
#include "extract/text/utf16.h"

namespace tovrik::platform {

namespace {

ErrorCause last_error() { return ErrorCause::system(::GetLastError()); }

HANDLE handle_of(NativeFile file) { return static_cast<HANDLE>(file); }

// ReadFile and WriteFile take a DWORD count.
constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;

bool attributes_say_folder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(windows_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The volume and index of an open file: what tells one file from another.
bool identity_of(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
    return ::GetFileInformationByHandle(file, &info) != 0;
}

bool same_identity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// Opens any file or folder just to look at it.
HANDLE open_to_look_at(const std::string& path) {
    return ::CreateFileW(windows_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Whether some program has the file open: an open that shares nothing fails
// then, and only then, with a sharing violation.
bool held_open(const std::string& path) {
    const HANDLE file = ::CreateFileW(windows_path(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// Six characters for a temporary name. Letters of one case only: Windows
// names do not tell cases apart.
std::string random_suffix() {
    static std::mutex lock;
    static std::mt19937_64 generator([] {
        std::random_device device;
        return (std::uint64_t{device()} << 32) ^ device() ^ ::GetCurrentProcessId() ^
               static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }());
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::lock_guard<std::mutex> held(lock);
    std::string suffix;
    for (int i = 0; i < 6; ++i) suffix += kChars[generator() % (sizeof kChars - 1)];
    return suffix;
}

}  // namespace

std::wstring windows_path(const std::string& path) {
    std::wstring text = wide_of(path);
    if (text.rfind(L"\\\\?\\", 0) == 0) return text;
    // A name that ends in a dot or a space would be cut without the prefix,
    // naming another folder or file: the prefix keeps it whole.
    if (has_name_windows_cuts(path)) {
        if (const std::string resolved = resolved_windows_path(path); !resolved.empty()) return wide_of(prefixed_windows_path(resolved));
    }
    if (text.size() < MAX_PATH - 12) return text;
    // The prefix turns off the system's clean-up of the path: do it first.
    const DWORD needed = ::GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return text;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(text.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return text;
    full.resize(length);
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

namespace {

bool stamp_of(HANDLE file, InputFile::Stamp& stamp) {
    BY_HANDLE_FILE_INFORMATION info{};
    // ChangeTime, which no program sets back, is only in the basic information.
    FILE_BASIC_INFO times{};
    if (!identity_of(file, info) || !::GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times))
        return false;
    stamp.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    stamp.modified = times.LastWriteTime.QuadPart;
    stamp.changed = times.ChangeTime.QuadPart;
    return true;
}

std::atomic<bool> unnamedAllowed{true};

// Marks an open file to be deleted when its last handle closes, or takes the
// mark off: a program that ends in any way leaves no such file.
bool mark_for_deletion(HANDLE file, bool marked) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = marked ? TRUE : FALSE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

}  // namespace

InputFile InputFile::open_regular(const std::string& path) {
    // No other program may write the file while it is read. One that holds
    // it open for writing already (a spreadsheet showing it) would make that
    // open fail: then it is shared for writing too, and the check at its end
    // tells whether it changed.
    const std::wstring name = windows_path(path);
    HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION)
        file = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const ErrorCause cause = last_error();
        // A folder cannot be opened as a file: Windows says access is denied.
        if (attributes_say_folder(path)) throw_open_error(path, ErrorCause::errno_value(EISDIR));
        throw_open_error(path, cause);
    }
    // A console, a printer port, NUL or a named pipe is no file.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        throw_open_error(path, {.kind = ErrorCause::Kind::NotAFile});
    }
    Stamp start;
    if (!stamp_of(file, start)) {
        const ErrorCause cause = last_error();
        ::CloseHandle(file);
        throw_open_error(path, cause);
    }
    InputFile opened(file, true, path, start.size, true, 0);
    opened.watch(start);
    return opened;
}

InputFile InputFile::from_stream(int fd, const std::string& name) {
    const auto file = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (file == INVALID_HANDLE_VALUE) throw_open_error(name, ErrorCause::errno_value(EBADF));
    std::uint64_t left = 0;
    Stamp start;
    bool known = false;
    LARGE_INTEGER at{};
    if (::GetFileType(file) == FILE_TYPE_DISK) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (identity_of(file, info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            throw_open_error(name, ErrorCause::errno_value(EISDIR));
        known = stamp_of(file, start) && ::SetFilePointerEx(file, LARGE_INTEGER{}, &at, FILE_CURRENT) &&
                static_cast<std::uint64_t>(at.QuadPart) <= start.size;
        if (known) left = start.size - static_cast<std::uint64_t>(at.QuadPart);
    }
    InputFile opened(file, false, name, left, known, known ? static_cast<std::uint64_t>(at.QuadPart) : 0);
    if (known) opened.watch(start);
    return opened;
}

InputFile::InputFile(InputFile&& other) noexcept
    : file_(other.file_), owned_(other.owned_), name_(std::move(other.name_)), sizeLeft_(other.sizeLeft_),
      seekable_(other.seekable_), offset_(other.offset_), watched_(other.watched_), stamp_(other.stamp_),
      read_(other.read_) {
    other.owned_ = false;
}

InputFile::~InputFile() {
    if (owned_) ::CloseHandle(handle_of(file_));
}

std::size_t InputFile::read(char* into, std::size_t size) {
    DWORD got = 0;
    if (::ReadFile(handle_of(file_), into, static_cast<DWORD>(std::min(size, kMostAtOnce)), &got, nullptr)) {
        read_ += got;
        if (watched_ && read_ > sizeLeft_) changed();  // it grew
        if (got == 0 && watched_) check_at_end();
        return got;
    }
    const DWORD error = ::GetLastError();
    // The writing end of a pipe was closed: that is its end.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
        if (watched_) check_at_end();
        return 0;
    }
    throw_read_error(name_, ErrorCause::system(error));
}

std::size_t InputFile::read_at(std::uint64_t offset, char* into, std::size_t size) {
    const HANDLE file = handle_of(file_);
    // A read at an offset moves the file pointer of a handle made for plain
    // reads as well: it is put back.
    LARGE_INTEGER here{};
    if (!::SetFilePointerEx(file, LARGE_INTEGER{}, &here, FILE_CURRENT)) throw_read_error(name_, last_error());
    const std::uint64_t where = offset_ + offset;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(where);
    at.OffsetHigh = static_cast<DWORD>(where >> 32);
    DWORD got = 0;
    const bool ok = ::ReadFile(file, into, static_cast<DWORD>(std::min(size, kMostAtOnce)), &got, &at) != 0;
    const DWORD error = ok ? 0 : ::GetLastError();
    if (!::SetFilePointerEx(file, here, nullptr, FILE_BEGIN)) throw_read_error(name_, last_error());
    if (ok) return got;
    if (error == ERROR_HANDLE_EOF) return 0;
    throw_read_error(name_, ErrorCause::system(error));
}

void InputFile::read_exactly_at(std::uint64_t offset, char* into, std::size_t size) const {
    // Reads of one handle at their own offsets may come from several threads
    // at once; the file pointer each moves is not put back, since nothing
    // reads on from it.
    const HANDLE file = handle_of(file_);
    while (size > 0) {
        const std::uint64_t where = offset_ + offset;
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(where);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        DWORD got = 0;
        if (!::ReadFile(file, into, static_cast<DWORD>(std::min(size, kMostAtOnce)), &got, &at)) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_HANDLE_EOF) throw_read_error(name_, ErrorCause::system(error));
            got = 0;
        }
        if (got == 0) changed();  // cut short
        into += got;
        size -= got;
        offset += got;
    }
}

void InputFile::check_unchanged() const {
    if (!watched_) return;
    Stamp now;
    if (!stamp_of(handle_of(file_), now)) throw_read_error(name_, last_error());
    if (!(now == stamp_)) changed();
}

InputFile InputFile::read_again() const {
    // A handle of its own, so that this pass starts from the first byte
    // whatever the earlier one left; it shares the file as the first did.
    HANDLE again = nullptr;
    const HANDLE process = ::GetCurrentProcess();
    if (!::DuplicateHandle(process, handle_of(file_), process, &again, 0, FALSE, DUPLICATE_SAME_ACCESS))
        throw_open_error(name_, last_error());
    LARGE_INTEGER start{};
    start.QuadPart = static_cast<LONGLONG>(offset_);
    if (!::SetFilePointerEx(again, start, nullptr, FILE_BEGIN)) {
        const ErrorCause cause = last_error();
        ::CloseHandle(again);
        throw_read_error(name_, cause);
    }
    InputFile reopened(again, true, name_, sizeLeft_, seekable_, offset_);
    if (watched_) reopened.watch(stamp_);
    return reopened;
}

void InputFile::check_at_end() {
    Stamp now;
    if (!stamp_of(handle_of(file_), now)) throw_read_error(name_, last_error());
    if (read_ != sizeLeft_ || !(now == stamp_)) changed();
}

void InputFile::changed() const { throw_read_error(name_, {.kind = ErrorCause::Kind::Changed}); }

void TemporaryFile::allow_unnamed(bool allowed) { unnamedAllowed = allowed; }

TemporaryFile::TemporaryFile(const std::string& base, const std::string& target) : target_(target) {
    for (int attempt = 0;; ++attempt) {
        path_ = base + random_suffix();
        // Shared for deleting: the file can be removed while it is open, by a
        // console handler that ends the program, say. DELETE: it is marked to
        // go with its handle until it is kept.
        const HANDLE file = ::CreateFileW(windows_path(path_).c_str(), GENERIC_WRITE | DELETE,
                                          FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            file_ = file;
            open_ = true;
            // Where the mark cannot be set the file is still removed on
            // failure and by the console's handler.
            marked_ = unnamedAllowed && mark_for_deletion(file, true);
            return;
        }
        const DWORD error = ::GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100)
            throw_create_error(target, ErrorCause::system(error));
    }
}

TemporaryFile::~TemporaryFile() { close_quietly(); }

void TemporaryFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD done = 0;
        if (!::WriteFile(handle_of(file_), bytes.data(), static_cast<DWORD>(std::min(bytes.size(), kMostAtOnce)),
                         &done, nullptr))
            throw_write_error(target_, last_error());
        bytes.remove_prefix(done);
    }
}

void TemporaryFile::sync() {
    if (!::FlushFileBuffers(handle_of(file_))) throw_write_error(target_, last_error());
}

// The file stays under its temporary name until replace_target: a program
// ended in between (from the Task Manager, say) leaves it. Its mode is not
// taken from the file it replaces: it has the security of any new file in the
// folder (the folder's inherited ACL), and MoveFileExW keeps that, so an
// output whose older file had permissions of its own gets the folder's.
void TemporaryFile::keep() {
    if (marked_ && !mark_for_deletion(handle_of(file_), false)) throw_create_error(target_, last_error());
    marked_ = false;
}

void TemporaryFile::close() {
    open_ = false;
    if (!::CloseHandle(handle_of(file_))) throw_write_error(target_, last_error());
}

void TemporaryFile::replace_target() {
    // In one step, and on disk before it returns, as rename is on POSIX
    // systems; a plain rename onto an existing name fails on Windows.
    if (!::MoveFileExW(windows_path(path_).c_str(), windows_path(target_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD error = ::GetLastError();
        // A file that another program holds open (a spreadsheet showing the
        // last output) cannot be replaced, and Windows says only that access
        // is denied, as it does for a read-only file: told apart, it is the
        // sharing violation it is, whose reason tells the user what to do.
        if (error == ERROR_ACCESS_DENIED && held_open(target_)) error = ERROR_SHARING_VIOLATION;
        throw_create_error(target_, ErrorCause::system(error));
    }
    path_.clear();
}

void TemporaryFile::close_quietly() noexcept {
    if (open_) ::CloseHandle(handle_of(file_));
    open_ = false;
}

bool TemporaryFile::remove() noexcept {
    try {
        return !path_.empty() && ::DeleteFileW(windows_path(path_).c_str()) != 0;
    } catch (...) {
        return false;
    }
}

bool same_file(const std::string& a, const std::string& b) {
    const HANDLE fa = open_to_look_at(a);
    if (fa == INVALID_HANDLE_VALUE) return false;
    const HANDLE fb = open_to_look_at(b);
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    const bool same = fb != INVALID_HANDLE_VALUE && identity_of(fa, ia) && identity_of(fb, ib) && same_identity(ia, ib);
    ::CloseHandle(fa);
    if (fb != INVALID_HANDLE_VALUE) ::CloseHandle(fb);
    return same;
}

bool same_file(int fd, const std::string& path) {
    const auto stream = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (stream == INVALID_HANDLE_VALUE || ::GetFileType(stream) != FILE_TYPE_DISK) return false;
    const HANDLE file = open_to_look_at(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION is{}, ip{};
    const bool same = identity_of(stream, is) && identity_of(file, ip) && same_identity(is, ip);
    ::CloseHandle(file);
    return same;
}

// Names hold up to 255 UTF-16 units.
bool is_folder(const std::string& path) { return attributes_say_folder(path); }

bool name_fits(const std::string& name, std::size_t extraAscii) { return utf16_of(name).size() + extraAscii <= 255; }

}  // namespace tovrik::platform
