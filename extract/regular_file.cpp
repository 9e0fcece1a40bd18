#include "extract/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "extract/file_error.h"

namespace tovrik {

int open_regular_file(const std::string& path) {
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
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
    }
    if (err != 0) {
        ::close(fd);
        throw_open_error(path, err);
    }
    return fd;
}

}  // namespace tovrik
