#include "extract/column_names_reader.h"

#include <algorithm>

#include "extract/file_error.h"
#include "extract/line_reader.h"
#include "extract/platform/platform_files.h"

namespace tovrik {

namespace {

// The bytes that end a name: ",", CR and LF, which are below every trail
// byte, so a plain byte search finds them.
std::size_t name_end(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        if (ch == ',' || ch == '\r' || ch == '\n') return i;
    }
    return std::string_view::npos;
}

}  // namespace

bool ColumnNamesParser::feed(std::string_view bytes) {
    if (!bytes.empty()) started_ = true;
    if (quoted_) return feed_quoted(bytes);
    while (!done_ && !bytes.empty()) {
        const std::size_t stop = name_end(bytes);
        const std::string_view part = bytes.substr(0, stop);
        current_.append(part.substr(0, kColumnNameMaxBytes + 1 - current_.size()));
        if (stop == std::string_view::npos) return true;
        const char separator = bytes[stop];
        end_name();
        if (separator != ',') done_ = true;
        bytes.remove_prefix(stop + 1);
    }
    return !done_;
}

// A byte at a time: whether a comma separates depends on the quotes before it.
bool ColumnNamesParser::feed_quoted(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size() && !done_; ++i) {
        const char ch = bytes[i];
        if (ch == '\r' || ch == '\n') {
            end_line();
            break;
        }
        switch (field_.take(ch)) {
        case FieldReader::Role::Text:
            if (current_.size() <= kColumnNameMaxBytes) current_ += ch;
            break;
        case FieldReader::Role::Quote: break;
        case FieldReader::Role::Separator: end_name(); break;
        }
    }
    return !done_;
}

void ColumnNamesParser::end_line() {
    end_name();
    done_ = true;
}

void ColumnNamesParser::end_file() {
    if (started_) end_name();
    done_ = true;
}

void ColumnNamesParser::end_name() {
    if (done_) return;
    ColumnName name;
    name.cut = current_.size() > kColumnNameMaxBytes;
    if (name.cut) {
        // current_ holds one byte past the limit: enough to tell whether the
        // limit falls inside a double-byte character.
        CharBoundaries boundaries(encoding_);
        boundaries.reset(current_);
        current_.resize(boundaries.is_boundary(kColumnNameMaxBytes) ? kColumnNameMaxBytes
                                                                       : kColumnNameMaxBytes - 1);
    }
    name.text.swap(current_);
    current_.clear();
    field_.reset();
    names_.push_back(std::move(name));
    if (names_.size() == static_cast<std::size_t>(Km_Max + 1)) done_ = true;
}

std::vector<ColumnName> column_names_of_line(std::string_view line, bool quoted) {
    ColumnNamesParser parser(Encoding::Cp932, quoted);
    parser.feed(line);
    parser.end_line();
    return parser.names();
}

ColumnNames read_column_names(const std::string& path, std::size_t chunkSize, bool quoted) {
    ColumnNames result;
    platform::InputFile file = platform::InputFile::open_regular(path);
    ColumnNamesParser parser(Encoding::Cp932, quoted);
    chunkSize = std::max<std::size_t>(chunkSize, 1);
    std::string chunk(std::max(chunkSize, kUtf8Bom.size()), '\0');
    // A byte-order mark is no part of the first name.
    std::size_t have = 0;
    for (std::size_t got; have < kUtf8Bom.size() &&
                          (got = file.read(chunk.data() + have, kUtf8Bom.size() - have)) > 0;)
        have += got;
    std::string_view bytes(chunk.data(), have);
    if (starts_with_utf16_mark(bytes)) throw FileError({.kind = RunMessage::Kind::FileIsUtf16, .path = path});
    std::uint64_t offset = 0;  // in the file, of bytes
    bool told = false;         // the encoding is known
    if (bytes == kUtf8Bom) {
        result.encoding = Encoding::Utf8;
        told = true;
        bytes = {};
        offset = kUtf8Bom.size();
    }
    for (;;) {
        // Names are cut in the encoding the file's first non-ASCII bytes tell.
        const std::size_t first = told ? std::string_view::npos : first_non_ascii(bytes);
        if (first != std::string_view::npos) {
            result.encoding = detect_encoding_from(file, offset + first).encoding;
            told = true;
        }
        parser.set_encoding(result.encoding);
        if (!parser.feed(bytes)) break;
        offset += bytes.size();
        const std::size_t got = file.read(chunk.data(), chunkSize);
        if (got == 0) {
            parser.end_file();
            break;
        }
        bytes = std::string_view(chunk.data(), got);
    }
    result.names = parser.names();
    return result;
}

ColumnSelection named_columns(std::size_t count) {
    ColumnSelection columns{};
    for (std::size_t c = 0; c < count && c < columns.size(); ++c) columns[c] = true;
    return columns;
}

}  // namespace tovrik
