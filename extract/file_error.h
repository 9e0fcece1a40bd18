#pragma once
// A file that could not be opened, read or written, or a run that cannot go
// on for the file it names. message() says so as data; what() is its status
// text with the path's bytes as they are.

#include <stdexcept>
#include <string>

#include "extract/run_message.h"

namespace tovrik {

class FileError : public std::runtime_error {
public:
    explicit FileError(RunMessage message) : std::runtime_error(status_text(message)), message_(std::move(message)) {}
    const RunMessage& message() const { return message_; }

private:
    RunMessage message_;
};

// Why a system call failed: an errno value (every system has them: ENOMEM for
// a line too long for memory, say), or the code GetLastError gave on Windows.
class ErrorCause {
public:
    ErrorCause(int errnoValue) : code_(static_cast<unsigned long>(errnoValue)) {}  // NOLINT: errno values convert
    static ErrorCause windows(unsigned long code) {
        ErrorCause cause(0);
        cause.code_ = code;
        cause.windows_ = true;
        return cause;
    }
    // The reason in Japanese.
    std::string text() const;

private:
    unsigned long code_;
    bool windows_ = false;
};

// The reason for an errno value, in Japanese.
std::string reason_text(int err);
// The reason for a Windows error code (GetLastError), in Japanese. The table
// is the program's own: the system's texts are in the language Windows was
// installed in.
std::string windows_reason_text(unsigned long code);

[[noreturn]] void throw_open_error(const std::string& path, ErrorCause cause);
// A pipe, a device or a socket where a file was expected.
[[noreturn]] void throw_not_a_file_error(const std::string& path);
[[noreturn]] void throw_read_error(const std::string& path, ErrorCause cause);
// A file that changed while it was read: what was read may be in neither its
// old nor its new content.
[[noreturn]] void throw_changed_error(const std::string& path);
[[noreturn]] void throw_create_error(const std::string& path, ErrorCause cause);
[[noreturn]] void throw_write_error(const std::string& path, ErrorCause cause);

}  // namespace tovrik
