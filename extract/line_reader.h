#pragma once
// Reads a text file as lines, a buffer at a time: memory is bounded by the
// longest line, whatever the file's size.
//
// A line ends at a carriage return, alone or followed by a line feed; a lone
// line feed is part of the line. A file whose first line-end character is a
// lone line feed was made where LF ends a line: there LF ends a line and a CR
// just before it is dropped. A line end at the very end of the file does not
// begin a further, empty line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

enum class LineEnd { Unknown, CR, LF };

class LineReader {
public:
    // Opens the file; throws FileError (naming the path) when it cannot.
    explicit LineReader(const std::string& path);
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

// Length of the line that starts at the beginning of text, and where the next
// line starts, under the given line end.
struct LineSpan {
    std::size_t length;
    std::size_t next;
};
LineSpan first_line_span(std::string_view text, LineEnd lineEnd);

// Calls f(line) for every line of a block from take_block.
template <class F>
void for_each_line(std::string_view block, LineEnd lineEnd, F&& f) {
    std::size_t pos = 0;
    while (pos < block.size()) {
        LineSpan span = first_line_span(block.substr(pos), lineEnd);
        f(block.substr(pos, span.length));
        pos += span.next;
    }
}

}  // namespace tovrik
