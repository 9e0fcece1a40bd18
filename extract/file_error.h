#pragma once
// A file that could not be opened, read or written. what() is the status text
// shown to the user: UTF-8 Japanese, naming the file and the reason.

#include <stdexcept>
#include <string>

namespace tovrik {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The reason for an errno value, in Japanese.
std::string reason_text(int err);

[[noreturn]] void throw_open_error(const std::string& path, int err);
// A pipe, a device or a socket where a file was expected.
[[noreturn]] void throw_not_a_file_error(const std::string& path);
[[noreturn]] void throw_read_error(const std::string& path, int err);
[[noreturn]] void throw_create_error(const std::string& path, int err);
[[noreturn]] void throw_write_error(const std::string& path, int err);

}  // namespace tovrik
