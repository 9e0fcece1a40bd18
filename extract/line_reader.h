#pragma once
// Reads a text file as lines, a buffer at a time: memory is bounded by the
// longest line, whatever the file's size.
// Lines end as extract/line_ends.h says; a line end at the very end of the
// file does not begin a further, empty line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "extract/line_ends.h"

namespace tovrik {

class LineReader {
public:
    static constexpr std::size_t kDefaultBlockSize = std::size_t{1} << 20;

    // Opens the file; throws FileError (naming the path) when it cannot.
    // blockSize: bytes read at a time (a longer line makes its block longer).
    explicit LineReader(const std::string& path, std::size_t blockSize = kDefaultBlockSize);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its end; false at the end of the file.
    bool next_line(std::string_view& line);

    // The next run of whole lines with their ends (the rest of the current
    // block when next_line took part of it); false at the end of the file. The
    // block is handed over in `into`, which gives its own storage to the reader
    // in exchange: no copy of the block is made.
    bool take_block(std::vector<char>& into, std::string_view& block);

    // How this file's lines end; Unknown until the first line end is seen
    // (a block read without one is a single last line).
    LineEnd line_end() const { return lineEnd_; }

    std::uint64_t bytes_consumed() const { return consumedTotal_; }
    std::uint64_t file_size() const { return fileSize_; }

private:
    bool read_block(std::string_view& block);
    std::size_t complete_lines_length();
    void fill();

    std::string path_;
    std::size_t blockSize_;
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t end_ = 0;       // valid bytes in buffer_
    std::size_t handedOut_ = 0; // bytes of buffer_ handed out in the current block
    bool eof_ = false;
    LineEnd lineEnd_ = LineEnd::Unknown;
    std::string_view block_;    // current block, for next_line
    std::size_t blockPos_ = 0;
    std::uint64_t fileSize_ = 0;
    std::uint64_t consumedTotal_ = 0;
};

}  // namespace tovrik
