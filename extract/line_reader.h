#pragma once
// Reads a text file as lines, a buffer at a time: memory is bounded by the
// longest line, whatever the file's size.
// Lines end as extract/line_ends.h says; a line end at the very end of the
// file does not begin a further, empty line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extract/line_ends.h"
#include "extract/platform/platform_files.h"
#include "extract/text/text_encoding.h"

namespace tovrik {

// For a regular file whose bytes before `from` are ASCII and go on after
// it: its encoding, told from its first non-ASCII byte at or after `from`,
// read at its offsets (where reading goes on does not move).
DetectedEncoding detect_encoding_from(platform::InputFile& file, std::uint64_t from);

class LineReader {
public:
    static constexpr std::size_t kDefaultBlockSize = std::size_t{1} << 20;

    // Opens the file; throws FileError (naming the path) when it cannot, or
    // when it is not a regular file (see extract/platform/platform_files.h).
    // blockSize: bytes read at a time (a longer line makes its block longer).
    explicit LineReader(const std::string& path, std::size_t blockSize = kDefaultBlockSize);
    // Reads a stream already open, such as standard input (a pipe, say), once,
    // from where it stands to its end; name is what error texts call it. The
    // descriptor (a C runtime one on Windows) stays open.
    LineReader(int fd, const std::string& name, std::size_t blockSize = kDefaultBlockSize);
    // Reads a file already open, from where its reads begin.
    explicit LineReader(platform::InputFile file, std::size_t blockSize = kDefaultBlockSize);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The first n bytes of the file (fewer when it is shorter), before any
    // line or block has been read: to tell the file's encoding by them.
    std::string_view peek_start(std::size_t n);
    // The file's encoding, as detect_encoding tells it, before any line or
    // block has been read. When the first kEncodingSampleBytes bytes are
    // ASCII and lookFurther is set, the file is looked at further on: a
    // regular file at its offsets (the reader stays where it is), a stream by
    // holding its bytes up to kEncodingHoldBytes; a stream whose first
    // kEncodingHoldBytes are ASCII and go on is not told (told: false).
    DetectedEncoding tell_encoding(bool lookFurther = true);
    // Drops the first n bytes of the file (a byte-order mark), before any line
    // or block has been read; n must be at most what peek_start gave.
    void skip_start(std::size_t n);

    // The next line without its end; false at the end of the file.
    bool next_line(std::string_view& line);
    // The next line as next_line gives it, left to be read again.
    bool peek_line(std::string_view& line);

    // The next run of whole lines with their ends (the rest of the current
    // block when next_line took part of it); false at the end of the file. The
    // block is handed over in `into`, which gives its own storage to the reader
    // in exchange: no copy of the block is made.
    bool take_block(std::vector<char>& into, std::string_view& block);

    // The bytes not yet read, a piece at a time as they come, lines not held
    // whole; false at the end of the file. For a pass over what is left (to
    // count it): no line or block is read after it.
    bool next_raw_piece(std::string_view& piece);

    // How this file's lines end; Unknown until the first line end is seen
    // (a block read without one is a single last line).
    LineEnd line_end() const { return lineEnd_; }

    // The file, when the lines after the blocks taken so far may be read at
    // its offsets, by other threads (extract/lines_at_offsets.h): a file
    // opened by its path or handed over as one, whose size is known. null for
    // a stream, such as standard input, which is read in turn. Whoever reads
    // on at its offsets takes no further line or block from this reader.
    const platform::InputFile* file_at_offsets() const { return atOffsets_ ? &*file_ : nullptr; }

    std::uint64_t bytes_consumed() const { return consumedTotal_; }
    // Bytes there were to read when the reader was made; 0 when that is not
    // known (a pipe).
    std::uint64_t file_size() const { return fileSize_; }

private:
    bool locate_line(std::string_view& line, std::size_t& next);
    bool read_block(std::string_view& block);
    std::size_t complete_lines_length();
    void fill();

    // Each field says what it holds and how it stands with the others; every
    // public method leaves them so (check_invariants, in builds with asserts).

    // Bytes read at a time, at least 2; never changes.
    std::size_t blockSize_;
    // The file or stream; set from construction on.
    std::optional<platform::InputFile> file_;
    // Read bytes, from the file's next unread byte back to the start of the
    // current block. Never smaller than blockSize_; it grows for a line longer
    // than itself, and take_block gives it away with the block it holds.
    std::vector<char> buffer_;
    // buffer_[0, end_) holds bytes read from the file; end_ <= buffer_.size().
    std::size_t end_ = 0;
    // buffer_[0, searched_) holds no line end that cuts: the start of a line
    // longer than one read, searched once. Only while that line is gathered at
    // the front of the buffer, nothing of it handed out: searched_ > 0 only
    // when handedOut_ == 0, and searched_ <= end_.
    std::size_t searched_ = 0;
    // buffer_[0, handedOut_) has been handed out (the current block, or a raw
    // piece); buffer_[handedOut_, end_) is read and not yet handed out.
    // handedOut_ <= end_.
    std::size_t handedOut_ = 0;
    // The file has given its last byte; once set, nothing more is read.
    bool eof_ = false;
    // How lines end: Unknown until the first line end is read, then fixed.
    LineEnd lineEnd_ = LineEnd::Unknown;
    // The block next_line takes its lines from: empty, or the bytes handed out
    // (buffer_[0, handedOut_)).
    std::string_view block_;
    // Where the next line of block_ starts; blockPos_ <= block_.size(), equal
    // once next_line has taken all of it.
    std::size_t blockPos_ = 0;
    // Bytes there were to read when the reader was made; 0 when not known.
    std::uint64_t fileSize_ = 0;
    // Made from a file rather than a stream, and the file can be read at its
    // offsets: file_at_offsets gives it.
    bool atOffsets_ = false;
    // Bytes of the file handed out or skipped so far, the current block's
    // among them: consumedTotal_ >= handedOut_.
    std::uint64_t consumedTotal_ = 0;

    // The relations above; true, or an assert fails. For assert() only.
    bool check_invariants() const;
};

}  // namespace tovrik
