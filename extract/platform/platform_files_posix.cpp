// The file-system calls of extract/platform/platform_files.h on POSIX systems.

#include "extract/platform/platform_files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "extract/file_error.h"

namespace tovrik::platform {

namespace {

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * kTimeUnitsPerSecond + time.tv_nsec;
}

InputFile::Stamp stamp_of(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

std::atomic<bool> unnamedAllowed{true};

// Six characters for a temporary name.
std::string random_suffix() {
    static std::mutex lock;
    static std::mt19937_64 generator([] {
        std::random_device device;
        return (std::uint64_t{device()} << 32) ^ device() ^ static_cast<std::uint64_t>(::getpid()) ^
               static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }());
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::lock_guard<std::mutex> held(lock);
    std::string suffix;
    for (int i = 0; i < 6; ++i) suffix += kChars[generator() % (sizeof kChars - 1)];
    return suffix;
}

// The open folders the temporary files share, by path: a pass over standard
// input holds every output of a run open at once, thousands of them in a few
// folders, and one descriptor a folder keeps them within the open-file limit.
std::mutex sharedFoldersLock;
std::map<std::string, std::weak_ptr<OpenFolder>> sharedFolders;

}  // namespace

OpenFolder::~OpenFolder() { ::close(fd); }

std::shared_ptr<OpenFolder> open_shared_folder(const std::string& path, int& err) {
    const std::lock_guard<std::mutex> held(sharedFoldersLock);
    std::weak_ptr<OpenFolder>& slot = sharedFolders[path];
    if (std::shared_ptr<OpenFolder> open = slot.lock()) return open;
    const char* folder = path.empty() ? "." : path.c_str();
    int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be written but not listed: its descriptor serves for
    // names, not for putting them on disk.
#ifdef O_PATH
    if (fd < 0 && errno == EACCES) fd = ::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
    if (fd < 0) {
        err = errno;
        sharedFolders.erase(path);
        return nullptr;
    }
    auto open = std::make_shared<OpenFolder>(fd);
    slot = open;
    // Folders no longer open leave the table now and then, so that it does not grow with every folder a session writes to.
    if (sharedFolders.size() > 64)
        std::erase_if(sharedFolders, [](const auto& entry) { return entry.second.expired(); });
    return open;
}

namespace {

// The open file as a path, through which linkat names a file that has none.
std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

InputFile InputFile::open_regular(const std::string& path) {
    // O_NONBLOCK: opening a FIFO that has no writer returns at once instead of
    // waiting for one. O_NOCTTY: a terminal named by mistake is not taken over.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw_open_error(path, ErrorCause::system(errno));
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (S_ISDIR(st.st_mode)) {
        err = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw_open_error(path, {.kind = ErrorCause::Kind::NotAFile});
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
    }
    if (err != 0) {
        ::close(fd);
        throw_open_error(path, ErrorCause::system(err));
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    InputFile file(fd, true, path, static_cast<std::uint64_t>(st.st_size), true, 0);
    file.watch(stamp_of(st));
    return file;
}

InputFile InputFile::from_stream(int fd, const std::string& name) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw_open_error(name, ErrorCause::system(errno));
    if (S_ISDIR(st.st_mode)) throw_open_error(name, ErrorCause::system(EISDIR));
    std::uint64_t left = 0;
    bool known = false;
    off_t at = -1;
    if (S_ISREG(st.st_mode)) {
        at = ::lseek(fd, 0, SEEK_CUR);
        known = at >= 0 && at <= st.st_size;
        if (known) left = static_cast<std::uint64_t>(st.st_size - at);
    }
    InputFile file(fd, false, name, left, known, known ? static_cast<std::uint64_t>(at) : 0);
    if (known) file.watch(stamp_of(st));
    return file;
}

InputFile::InputFile(InputFile&& other) noexcept
    : file_(other.file_), owned_(other.owned_), name_(std::move(other.name_)), sizeLeft_(other.sizeLeft_),
      seekable_(other.seekable_), offset_(other.offset_), watched_(other.watched_), stamp_(other.stamp_),
      read_(other.read_) {
    other.owned_ = false;
}

InputFile::~InputFile() {
    if (owned_) ::close(file_);
}

std::size_t InputFile::read(char* into, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(file_, into, size);
        if (got > 0) {
            read_ += static_cast<std::uint64_t>(got);
            if (watched_ && read_ > sizeLeft_) changed();  // it grew
            return static_cast<std::size_t>(got);
        }
        if (got == 0) {
            if (watched_) check_at_end();
            return 0;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A stream handed over in non-blocking mode: wait for it as a blocking read would.
            pollfd wait{file_, POLLIN, 0};
            if (::poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
        }
        if (errno != EINTR) throw_read_error(name_, ErrorCause::system(errno));
    }
}

std::size_t InputFile::read_at(std::uint64_t offset, char* into, std::size_t size) {
    for (;;) {
        const ssize_t got = ::pread(file_, into, size, static_cast<off_t>(offset_ + offset));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw_read_error(name_, ErrorCause::system(errno));
    }
}

void InputFile::read_exactly_at(std::uint64_t offset, char* into, std::size_t size) const {
    while (size > 0) {
        const ssize_t got = ::pread(file_, into, size, static_cast<off_t>(offset_ + offset));
        if (got > 0) {
            into += got;
            size -= static_cast<std::size_t>(got);
            offset += static_cast<std::uint64_t>(got);
        } else if (got == 0) {
            changed();  // cut short
        } else if (errno != EINTR) {
            throw_read_error(name_, ErrorCause::system(errno));
        }
    }
}

void InputFile::check_unchanged() const {
    if (!watched_) return;
    struct stat st {};
    if (::fstat(file_, &st) != 0) throw_read_error(name_, ErrorCause::system(errno));
    if (!(stamp_of(st) == stamp_)) changed();
}

InputFile InputFile::read_again() const {
    // A descriptor of its own: the earlier pass is over, and this one starts
    // from the first byte again whatever the other's offset.
    const int fd = ::fcntl(file_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) throw_open_error(name_, ErrorCause::system(errno));
    if (::lseek(fd, static_cast<off_t>(offset_), SEEK_SET) < 0) {
        const int err = errno;
        ::close(fd);
        throw_read_error(name_, ErrorCause::system(err));
    }
    InputFile again(fd, true, name_, sizeLeft_, seekable_, offset_);
    if (watched_) again.watch(stamp_);
    return again;
}

void InputFile::check_at_end() {
    struct stat st {};
    if (::fstat(file_, &st) != 0) throw_read_error(name_, ErrorCause::system(errno));
    if (read_ != sizeLeft_ || !(stamp_of(st) == stamp_)) changed();
}

// Bytes read that disagree with a stamp still as it was at the start come
// from a file whose size was never its length: one the system makes as it is
// read (/proc/self/status has the size 0, a file of /sys 4096). Any real
// change shows in the stamp.
void InputFile::changed() const {
    struct stat st {};
    const bool sizeNotKnown = ::fstat(file_, &st) == 0 && stamp_of(st) == stamp_;
    throw_read_error(name_, {.kind = sizeNotKnown ? ErrorCause::Kind::SizeNotKnown : ErrorCause::Kind::Changed});
}

void TemporaryFile::allow_unnamed(bool allowed) { unnamedAllowed = allowed; }

TemporaryFile::TemporaryFile(const std::string& base, const std::string& target) : target_(target) {
    // Names are taken in the folder's descriptor: a target whose path nears
    // the system's limit gets its temporary name all the same.
    const std::size_t slash = base.rfind('/');
    folderPath_ = slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
    prefix_ = base.substr(folderPath_.size());
    targetName_ = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
    int err = 0;
    folderHold_ = open_shared_folder(folderPath_, err);
    if (!folderHold_) throw_create_error(target, ErrorCause::system(err));
    folder_ = folderHold_->fd;
#ifdef O_TMPFILE
    // Without a name nothing is left behind, whatever ends the program. File
    // systems without O_TMPFILE refuse it (EOPNOTSUPP, EISDIR, EINVAL); the
    // name needs /proc. Any failure takes the named route, which says why when
    // it fails too.
    if (unnamedAllowed) {
        file_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        struct stat st {};
        if (file_ >= 0 && ::stat(descriptor_path(file_).c_str(), &st) == 0) {
            open_ = true;
            return;
        }
        if (file_ >= 0) ::close(file_);
    }
#endif
    make_named(prefix_);
}

void TemporaryFile::make_named(const std::string& prefix) {
    for (int attempt = 0;; ++attempt) {
        std::string name = prefix + random_suffix();
        // The mode a new file gets: the system applies the umask (and a folder's default ACL).
        file_ = ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (file_ >= 0) {
            open_ = true;
            name_ = std::move(name);
            path_ = folderPath_ + name_;
            return;
        }
        if (errno != EEXIST || attempt == 100) throw_create_error(target_, ErrorCause::system(errno));
    }
}

TemporaryFile::~TemporaryFile() { close_quietly(); }

void TemporaryFile::write(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(file_, p, left);
        if (done < 0) {
            if (errno == EINTR) continue;
            throw_write_error(target_, ErrorCause::system(errno));
        }
        p += done;
        left -= static_cast<std::size_t>(done);
    }
    written_ += bytes.size();
#ifdef __linux__
    // The disk takes the output while the rest is made, rather than all of it
    // at the end, when sync() waits. Only a start: sync() still checks that
    // every byte got there, so a failure here is left for it to report.
    constexpr std::uint64_t kWritebackStep = std::uint64_t{8} << 20;
    if (written_ - writebackAsked_ >= kWritebackStep) {
        ::sync_file_range(file_, static_cast<off64_t>(writebackAsked_), static_cast<off64_t>(written_ - writebackAsked_),
                          SYNC_FILE_RANGE_WRITE);
        writebackAsked_ = written_;
    }
#endif
}

void TemporaryFile::sync() {
    while (::fdatasync(file_) != 0) {
        if (errno == EINTR) continue;
        if (errno == EINVAL) return;  // a file system that has nothing to sync
        throw_write_error(target_, ErrorCause::system(errno));
    }
}

void TemporaryFile::keep() {
    if (!name_.empty()) {
        take_owner_and_mode_of_target();
        return;
    }
    const std::string byDescriptor = descriptor_path(file_);
    // Where no file stands at the target's name, the complete file takes it at
    // once: from here on nothing is left under a temporary name, however the
    // program ends. linkat never replaces a file: one made there meanwhile
    // (EEXIST) sends this file the way of a replacement.
    if (::linkat(AT_FDCWD, byDescriptor.c_str(), folder_, targetName_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        name_ = targetName_;
        path_ = folderPath_ + name_;
        atTarget_ = true;
        return;
    }
    // A temporary name until the rename: a program killed in between leaves it.
    take_owner_and_mode_of_target();
    for (int attempt = 0;; ++attempt) {
        std::string name = prefix_ + random_suffix();
        if (::linkat(AT_FDCWD, byDescriptor.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            name_ = std::move(name);
            path_ = folderPath_ + name_;
            return;
        }
        if (errno != EEXIST || attempt == 100) throw_create_error(target_, ErrorCause::system(errno));
    }
}

// An output that replaces a file keeps that file's mode, so that one kept
// private stays so, and its owner and group where the program may give them
// (as root, or a group it is in). Where they cannot be given (a file system
// without modes, another user's file) the output is written all the same.
void TemporaryFile::take_owner_and_mode_of_target() noexcept {
    struct stat older {};
    if (::fstatat(folder_, targetName_.c_str(), &older, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(older.st_mode)) return;
    // The owner first: giving a file to another owner takes its set-ID bits off.
    if (::fchown(file_, older.st_uid, older.st_gid) != 0 && ::fchown(file_, static_cast<uid_t>(-1), older.st_gid) != 0) {
        // EPERM: the program's own user and group stay.
    }
    if (::fchmod(file_, older.st_mode & 07777) != 0) {
        // The mode the system gave it stays.
    }
}

void TemporaryFile::close() {
    open_ = false;
    if (::close(file_) != 0) throw_write_error(target_, ErrorCause::system(errno));
}

void TemporaryFile::replace_target() {
    if (!atTarget_ && ::renameat(folder_, name_.c_str(), folder_, targetName_.c_str()) != 0)
        throw_create_error(target_, ErrorCause::system(errno));
    atTarget_ = false;
    name_.clear();
    path_.clear();
    sync_folder();
}

// The folder's new entry on disk. The output is complete and in place by
// then: a folder that cannot be synced (opened only for names, or on a file
// system that does not sync folders) does not fail it.
void TemporaryFile::sync_folder() noexcept {
    while (::fsync(folder_) != 0 && errno == EINTR) {
    }
}

void TemporaryFile::close_quietly() noexcept {
    if (open_) ::close(file_);
    open_ = false;
}

bool TemporaryFile::remove() noexcept { return !name_.empty() && ::unlinkat(folder_, name_.c_str(), 0) == 0; }

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool same_file(int fd, const std::string& path) {
    struct stat sf {}, sp {};
    if (::fstat(fd, &sf) != 0 || ::stat(path.c_str(), &sp) != 0) return false;
    return sf.st_dev == sp.st_dev && sf.st_ino == sp.st_ino;
}

bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool name_fits(const std::string& name, std::size_t extraAscii) { return name.size() + extraAscii <= NAME_MAX; }

}  // namespace tovrik::platform
