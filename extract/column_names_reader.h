#pragma once
// The names of a CSV's columns, as the window shows them on its check boxes,
// read from the file's first line in chunks however long that line is (a file
// of zeros without a line end, say): every "," of the line is counted, in time
// linear in its length, and only a bounded beginning of each name is kept.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "extract/csv_columns.h"
#include "extract/csv_fields.h"
#include "extract/text/text_encoding.h"

namespace tovrik {

// Bytes kept of one name; a longer one is cut on a character boundary.
inline constexpr std::size_t kColumnNameMaxBytes = 1024;

struct ColumnName {
    std::string text;  // the name's own bytes; when cut, their beginning
    bool cut = false;  // the name goes on beyond text
    bool operator==(const ColumnName&) const = default;
};

// Splits the first line of a file, given in pieces of any size, into the
// names of its first Km_Max + 1 columns as reference_column_names does: at every ","
// (a comma byte is never part of a double-byte character), up to the first
// CR or LF.
class ColumnNamesParser {
public:
    // quoted: fields are read quoted (extract/csv_fields.h), and a name is
    // the text of its field, without the quotes.
    explicit ColumnNamesParser(Encoding encoding = Encoding::Cp932, bool quoted = false)
        : encoding_(encoding), quoted_(quoted), field_(quoted) {}
    // The encoding names are cut in, for the bytes fed from now on.
    void set_encoding(Encoding encoding) { encoding_ = encoding; }
    // Takes the next bytes of the file; false once the names are complete
    // (the line ended or Km_Max + 1 names were found) and no more bytes are
    // needed.
    bool feed(std::string_view bytes);
    // The line ends here: the end of a line given whole (an empty line names
    // one column)...
    void end_line();
    // ...or the end of the file (an empty file has no line and names none).
    void end_file();
    const std::vector<ColumnName>& names() const { return names_; }

private:
    void end_name();
    bool feed_quoted(std::string_view bytes);

    Encoding encoding_;
    bool quoted_;
    FieldReader field_;  // where the name being read stands, when quoted_
    std::vector<ColumnName> names_;
    std::string current_;   // the name being read, at most kColumnNameMaxBytes + 1 bytes of it
    bool started_ = false;  // bytes were fed
    bool done_ = false;
};

// The names of one line held whole.
std::vector<ColumnName> column_names_of_line(std::string_view line, bool quoted = false);

struct ColumnNames {
    std::vector<ColumnName> names;  // none for an empty file; at most Km_Max + 1
    // Of the file, told from its first non-ASCII bytes when the reading got as
    // far as them; CP932 else (names of ASCII read alike in both).
    Encoding encoding = Encoding::Cp932;
};

// Reads the column names of a CSV file, chunkSize bytes at a time. Throws
// FileError when it cannot; a file that is not a regular file is refused (see
// extract/platform/platform_files.h), and so is a UTF-16 one (it starts with
// a UTF-16 byte-order mark), as the run refuses it.
ColumnNames read_column_names(const std::string& path, std::size_t chunkSize = std::size_t{64} << 10,
                              bool quoted = false);

// The columns a CSV's first line names: columns 0 to count - 1.
ColumnSelection named_columns(std::size_t count);

}  // namespace tovrik
