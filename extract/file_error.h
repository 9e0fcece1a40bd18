#pragma once
// A file that could not be opened, read or written, or a run that cannot go
// on for the file it names. message() says so as data; what() is its status
// text with the path's bytes as they are.

#include <new>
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

[[noreturn]] void throw_open_error(const std::string& path, ErrorCause cause);
[[noreturn]] void throw_read_error(const std::string& path, ErrorCause cause);
[[noreturn]] void throw_create_error(const std::string& path, ErrorCause cause);
[[noreturn]] void throw_write_error(const std::string& path, ErrorCause cause);

// Runs read(), which reads path: memory that runs out meanwhile (lines are
// held whole, so a line too long to hold) is a failure to read path.
template <class Read>
decltype(auto) reading(const std::string& path, Read&& read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        throw_read_error(path, ErrorCause::out_of_memory());
    }
}

}  // namespace tovrik
