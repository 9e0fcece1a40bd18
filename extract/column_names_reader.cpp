#include "extract/column_names_reader.h"

#include <algorithm>

#include "extract/file_error.h"
#include "extract/platform_files.h"

namespace tovrik {

bool ColumnNamesParser::feed(std::string_view bytes) {
    while (!done_ && !bytes.empty()) {
        const std::uint64_t budget = kColumnNamesMaxScan - scanned_;
        const bool lastLook = bytes.size() >= budget;
        if (lastLook) bytes = bytes.substr(0, static_cast<std::size_t>(budget));
        // ",", CR and LF are below every trail byte: a plain byte search finds them.
        const std::size_t stop = bytes.find_first_of(",\r\n");
        const std::string_view part = bytes.substr(0, stop);
        current_.append(part.substr(0, kColumnNameMaxBytes + 1 - current_.size()));
        if (stop == std::string_view::npos) {
            scanned_ += bytes.size();
            if (lastLook) end_name(true);  // the line may go on: its last name is cut
            return !done_;
        }
        scanned_ += stop + 1;
        const char separator = bytes[stop];
        end_name(false);
        if (separator != ',') done_ = true;
        else if (scanned_ >= kColumnNamesMaxScan) end_name(true);  // an empty name the line may go on from
        bytes.remove_prefix(stop + 1);
    }
    return !done_;
}

void ColumnNamesParser::end_line() {
    end_name(false);
    done_ = true;
}

void ColumnNamesParser::end_file() {
    if (scanned_ > 0) end_name(false);
    done_ = true;
}

void ColumnNamesParser::end_name(bool lineCutShort) {
    if (done_) return;
    ColumnName name;
    name.cut = lineCutShort || current_.size() > kColumnNameMaxBytes;
    if (current_.size() > kColumnNameMaxBytes) {
        // current_ holds one byte past the limit: enough to tell whether the
        // limit falls inside a double-byte character.
        CharBoundaries boundaries(encoding_);
        boundaries.reset(current_);
        current_.resize(boundaries.is_boundary(kColumnNameMaxBytes) ? kColumnNameMaxBytes
                                                                       : kColumnNameMaxBytes - 1);
    }
    name.text.swap(current_);
    current_.clear();
    names_.push_back(std::move(name));
    if (lineCutShort || names_.size() == static_cast<std::size_t>(Km_Max + 1)) done_ = true;
}

std::vector<ColumnName> column_names_of_line(std::string_view line) {
    ColumnNamesParser parser;
    parser.feed(line);
    parser.end_line();
    return parser.names();
}

ColumnNames read_column_names(const std::string& path, std::size_t chunkSize) {
    ColumnNames result;
    try {
        platform::InputFile file = platform::InputFile::open_regular(path);
        // The file's start tells its encoding; a byte-order mark is no part of the first name.
        std::string start(kEncodingSampleBytes, '\0');
        std::size_t have = 0;
        for (std::size_t got; have < start.size() && (got = file.read(start.data() + have, start.size() - have)) > 0;)
            have += got;
        start.resize(have);
        const DetectedEncoding detected = detect_encoding(start, have < kEncodingSampleBytes);
        result.encoding = detected.encoding;
        std::string_view first = start;
        if (detected.byteOrderMark) first.remove_prefix(kUtf8Bom.size());
        ColumnNamesParser parser(detected.encoding);
        const bool more = parser.feed(first);
        if (more && have < kEncodingSampleBytes) parser.end_file();  // the whole file was its start
        std::string chunk(std::max<std::size_t>(chunkSize, 1), '\0');
        while (more && have == kEncodingSampleBytes) {
            const std::size_t got = file.read(chunk.data(), chunk.size());
            if (got == 0) {
                parser.end_file();
                break;
            }
            if (!parser.feed(std::string_view(chunk.data(), got))) break;
        }
        result.names = parser.names();
    } catch (const FileError& e) {
        result.error = e.message();
    }
    return result;
}

ColumnSelection named_columns(std::size_t count) {
    ColumnSelection columns{};
    for (std::size_t c = 0; c < count && c < columns.size(); ++c) columns[c] = true;
    return columns;
}

}  // namespace tovrik
