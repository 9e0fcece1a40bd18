/*
 * Reads one line through LineReader and turns a FileError into the error text, so callers get a
 * result rather than an exception.
 */
#include "extract/first_line.h"

#include "extract/file_error.h"
#include "extract/line_reader.h"

namespace tovrik {

FirstLine read_first_line(const std::string& path) {
    FirstLine result;
    try {
        LineReader reader(path);
        std::string_view line;
        // A file with no bytes leaves line unset.
        if (reader.next_line(line)) result.line = std::string(line);
    } catch (const FileError& e) {
        result.error = e.what();
    }
    return result;
}

}  // namespace tovrik
