// The file-system calls of extract/platform_files.h on POSIX systems.

#include "extract/platform_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "extract/file_error.h"

namespace tovrik::platform {

namespace {

// The umask can only be read by setting it, so it is set to 0 and then put back; with mask 022 a
// new file gets 0644.
mode_t default_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

InputFile InputFile::open_regular(const std::string& path) {
    // O_NONBLOCK: opening a FIFO that has no writer returns at once instead of
    // waiting for one. O_NOCTTY: a terminal named by mistake is not taken over.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw_open_error(path, errno);
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (S_ISDIR(st.st_mode)) {
        err = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw_not_a_file_error(path);
    } else {
        // For a regular file, O_NONBLOCK is cleared so that later reads block as usual; failing to
        // clear it counts as an open error.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
    }
    if (err != 0) {
        ::close(fd);
        throw_open_error(path, err);
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Owned and seekable, starting at offset 0, with its size taken at open.
    return InputFile(fd, true, path, static_cast<std::uint64_t>(st.st_size), true, 0);
}

InputFile InputFile::from_stream(int fd, const std::string& name) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw_open_error(name, errno);
    if (S_ISDIR(st.st_mode)) throw_open_error(name, EISDIR);
    std::uint64_t left = 0;
    off_t at = -1;
    // Only a regular file gets a size and a position: size 1000 read from offset 200 leaves 800.
    // If lseek fails, at stays -1, so the file is not seekable and has 0 left.
    if (S_ISREG(st.st_mode)) {
        at = ::lseek(fd, 0, SEEK_CUR);
        if (at >= 0 && at <= st.st_size) left = static_cast<std::uint64_t>(st.st_size - at);
    }
    return InputFile(fd, false, name, left, at >= 0, at >= 0 ? static_cast<std::uint64_t>(at) : 0);
}

InputFile::InputFile(InputFile&& other) noexcept
    : file_(other.file_), owned_(other.owned_), name_(std::move(other.name_)), sizeLeft_(other.sizeLeft_),
      seekable_(other.seekable_), start_(other.start_) {
    // Only the new object closes the descriptor.
    other.owned_ = false;
}

InputFile::~InputFile() {
    if (owned_) ::close(file_);
}

std::size_t InputFile::read(char* into, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(file_, into, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        // Waits without limit for input and then reads again. An EINTR from poll also retries; any
        // other poll failure ends in the read error below.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A stream handed over in non-blocking mode: wait for it as a blocking read would.
            pollfd wait{file_, POLLIN, 0};
            if (::poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
        }
        if (errno != EINTR) throw_read_error(name_, errno);
    }
}

std::size_t InputFile::read_at(std::uint64_t offset, char* into, std::size_t size) {
    for (;;) {
        // The offset is counted from where the stream stood when it was handed over, and pread
        // leaves the read position alone.
        const ssize_t got = ::pread(file_, into, size, static_cast<off_t>(start_ + offset));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw_read_error(name_, errno);
    }
}

TemporaryFile::TemporaryFile(const std::string& base, const std::string& target)
    : path_(base + "XXXXXX"), target_(target) {
    file_ = ::mkostemp(path_.data(), O_CLOEXEC);
    if (file_ < 0) throw_create_error(target, errno);
    open_ = true;
    // mkostemp makes the file private; give it the mode a new file would have.
    if (::fchmod(file_, default_file_mode()) != 0) {
        // errno is saved before close and unlink can change it; the new file is removed so nothing
        // is left behind.
        const int err = errno;
        close_quietly();
        ::unlink(path_.c_str());
        throw_create_error(target, err);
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
            throw_write_error(target_, errno);
        }
        p += done;
        left -= static_cast<std::size_t>(done);
    }
}

void TemporaryFile::close() {
    // Cleared first, so a close that fails is not tried again by the destructor.
    open_ = false;
    if (::close(file_) != 0) throw_write_error(target_, errno);
}

void TemporaryFile::replace_target() {
    // rename replaces an existing target in one step.
    if (::rename(path_.c_str(), target_.c_str()) != 0) throw_create_error(target_, errno);
}

void TemporaryFile::close_quietly() noexcept {
    if (open_) ::close(file_);
    open_ = false;
}

bool remove_file(const std::string& path) noexcept { return ::unlink(path.c_str()) == 0; }

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    // One file on disk means the same device and inode, whatever the spelling or links.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool same_file(int fd, const std::string& path) {
    struct stat sf {}, sp {};
    if (::fstat(fd, &sf) != 0 || ::stat(path.c_str(), &sp) != 0) return false;
    return sf.st_dev == sp.st_dev && sf.st_ino == sp.st_ino;
}

// Counts bytes, not characters, against NAME_MAX.
bool name_fits(const std::string& name, std::size_t extraAscii) { return name.size() + extraAscii <= NAME_MAX; }

}  // namespace tovrik::platform
