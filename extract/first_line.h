#pragma once
// Reads just the first line of a text file, as the window does to name columns.

#include <optional>
#include <string>

namespace tovrik {

struct FirstLine {
    std::optional<std::string> line;  // empty optional: the file has no line at all
    std::string error;                // UTF-8 Japanese status text when the file could not be read
};

FirstLine read_first_line(const std::string& path);

}  // namespace tovrik
