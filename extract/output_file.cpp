#include "extract/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "extract/file_error.h"
#include "extract/signal_cleanup.h"

namespace tovrik {

namespace {

mode_t default_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
    std::size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary name is the output's name with a dot before it and a
    // random suffix; an output name too long for that gets a short one, so that
    // every output whose own name fits can be written.
    const std::string prefix = name.size() + 8 <= NAME_MAX ? "." + name : std::string(".tovrik-output");
    tempPath_ = folder + prefix + ".XXXXXX";
    pending_.reserve(kFlushSize + (std::size_t{64} << 10));  // before the file: nothing throws once it is made
    int err = 0;
    {
        // A program ended by a signal removes the registered file.
        const signal_cleanup::SignalsHeld held;
        fd_ = ::mkostemp(tempPath_.data(), O_CLOEXEC);
        err = errno;
        if (fd_ >= 0) registered_ = signal_cleanup::register_file(tempPath_);
    }
    if (fd_ < 0) throw_create_error(path, err);
    // mkostemp makes the file private; give it the mode a new file would have.
    if (::fchmod(fd_, default_file_mode()) != 0) {
        err = errno;
        ::close(fd_);
        fd_ = -1;
        remove_temporary_file();
        throw_create_error(path, err);
    }
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) remove_temporary_file();
}

void OutputFile::remove_temporary_file() {
    const signal_cleanup::SignalsHeld held;
    ::unlink(tempPath_.c_str());
    if (registered_) signal_cleanup::unregister_file();
    registered_ = false;
}

void OutputFile::write(std::string_view bytes) {
    if (bytes.size() < kFlushSize) {
        pending_.append(bytes);
        if (pending_.size() >= kFlushSize) flush();
        return;
    }
    flush();
    write_all(bytes);  // large pieces go out without another copy
}

void OutputFile::flush() {
    write_all(pending_);
    pending_.clear();
}

void OutputFile::write_all(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t done = ::write(fd_, p, left);
        if (done < 0) {
            if (errno == EINTR) continue;
            throw_write_error(path_, errno);
        }
        p += done;
        left -= static_cast<std::size_t>(done);
    }
}

void OutputFile::commit() {
    flush();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw_write_error(path_, errno);
    const signal_cleanup::SignalsHeld held;  // the file is renamed and forgotten together
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) throw_create_error(path_, errno);
    if (registered_) signal_cleanup::unregister_file();
    registered_ = false;
    committed_ = true;
}

}  // namespace tovrik
