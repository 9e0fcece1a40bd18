// cli/console.h on POSIX systems.

#include "cli/console.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <string_view>
#include <unistd.h>

#include "cli/locale_text.h"
#include "extract/platform/signal_cleanup.h"

namespace tovrik::cli {

namespace {

// Writes all of text to a descriptor; 0, or the errno of the write that failed.
int write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t done = ::write(fd, text.data(), text.size());
        if (done < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A stream handed over in non-blocking mode: wait for its reader as a blocking write would.
                pollfd wait{fd, POLLOUT, 0};
                if (::poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
            }
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(done));
    }
    return 0;
}

}  // namespace

bool write_text(Stream stream, const std::string& utf8, ErrorCause& failure) {
    const int err = write_all(stream == Stream::Out ? STDOUT_FILENO : STDERR_FILENO, to_locale(utf8));
    if (err == 0) return true;
    failure = ErrorCause::system(static_cast<unsigned long>(err));
    return false;
}

bool error_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

bool output_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

void show_in_place(const std::string& utf8) {
    std::string text = "\r";
    text += to_locale(utf8);
    text += "\x1b[K";  // clear what a longer earlier text left
    write_all(STDERR_FILENO, text);
}

void clear_in_place() { write_all(STDERR_FILENO, "\r\x1b[K"); }

std::string current_folder() {
    std::string cwd(4096, '\0');
    while (!::getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE) return {};
        cwd.resize(cwd.size() * 2);
    }
    cwd.resize(cwd.find('\0'));
    return cwd;
}

std::vector<std::string> expand_wildcards(const std::string& argument, const std::string&) { return {argument}; }

bool is_plain_folder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

RunMessage told_plainly(const RunMessage& message) { return message; }

void end_on_stop_signals() {
    signal_cleanup::end_program_on_stop_signals();
    // A reader that has gone makes the status write fail instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace tovrik::cli
