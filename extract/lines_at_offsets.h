#pragma once
// A file's lines in blocks that threads read each on its own, at the file's
// offsets: a range of bytes gets the whole lines that start in it, the last
// one read on past the range to its end. Ranges that follow one another get
// lines that follow one another, every line in exactly one block, cut where
// the line reader cuts them (extract/line_ends.h): after an LF, or after a
// CR and the LF that may follow it.

#include <cstdint>
#include <string_view>

#include "extract/line_ends.h"
#include "extract/platform/platform_files.h"
#include "extract/read_buffer.h"

namespace tovrik {

// The lines that start in a range, with their ends.
struct OffsetBlock {
    std::string_view lines;  // empty when no line starts in the range
    std::uint64_t begin;     // where they start, as the file's read_at counts
};

class LinesAtOffsets {
public:
    // The file from `begin`, where a line starts, to its size when opened,
    // its lines ending as lineEnd says (CR or LF, told by the lines before).
    LinesAtOffsets(const platform::InputFile& file, std::uint64_t begin, LineEnd lineEnd);

    const platform::InputFile& file() const { return file_; }
    std::uint64_t begin() const { return begin_; }
    std::uint64_t end() const { return end_; }

    // The lines that start in [from, to), where begin() <= from < to <=
    // end(), read into buffer. Several threads may call it at once, each with
    // a buffer of its own. Throws FileError (platform::InputFile::read_exactly_at).
    OffsetBlock lines_starting_in(std::uint64_t from, std::uint64_t to, ReadBuffer& buffer) const;

private:
    const platform::InputFile& file_;
    std::uint64_t begin_;
    std::uint64_t end_;
    LineEnd lineEnd_;
};

}  // namespace tovrik
