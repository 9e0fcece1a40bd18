#include "extract/line_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "extract/last_byte.h"

namespace tovrik {

namespace {

const char* find_byte(const char* from, const char* to, char c) {
    return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
}

}  // namespace

LineReader::LineReader(const std::string& path, std::size_t blockSize)
    : blockSize_(std::max<std::size_t>(blockSize, 2)) {
    buffer_.resize(blockSize_);
    file_.emplace(platform::InputFile::open_regular(path));
    fileSize_ = file_->size_left();
}

LineReader::LineReader(int fd, const std::string& name, std::size_t blockSize)
    : blockSize_(std::max<std::size_t>(blockSize, 2)) {
    file_.emplace(platform::InputFile::from_stream(fd, name));
    fileSize_ = file_->size_left();
    buffer_.resize(blockSize_);
}

LineReader::~LineReader() = default;

void LineReader::fill() {
    const std::size_t got = file_->read(buffer_.data() + end_, buffer_.size() - end_);
    end_ += got;
    if (got == 0) eof_ = true;
}

// Bytes at the front of the buffer that make whole lines whose ends are known.
std::size_t LineReader::complete_lines_length() {
    const char* begin = buffer_.data();
    const char* end = begin + end_;
    if (lineEnd_ == LineEnd::Unknown) {
        const char* cr = find_byte(begin, end, '\r');
        const char* lf = find_byte(begin, cr ? cr : end, '\n');
        if (lf) lineEnd_ = LineEnd::LF;
        else if (cr) lineEnd_ = LineEnd::CR;
        else return eof_ ? end_ : 0;
    }
    if (eof_) return end_;
    if (lineEnd_ == LineEnd::LF) {
        const char* lf = find_last_byte(begin, end, '\n');
        return lf ? static_cast<std::size_t>(lf - begin) + 1 : 0;
    }
    // A CR as the very last byte may still be followed by its LF: leave it.
    const char* cr = find_last_byte(begin, end - 1, '\r');
    if (!cr) return 0;
    std::size_t cut = static_cast<std::size_t>(cr - begin) + 1;
    if (cut < end_ && buffer_[cut] == '\n') ++cut;
    return cut;
}

std::string_view LineReader::peek_start(std::size_t n) {
    assert(consumedTotal_ == 0 && handedOut_ == 0 && block_.empty());
    if (buffer_.size() < n) buffer_.resize(n);
    while (!eof_ && end_ < n) fill();
    return std::string_view(buffer_.data(), std::min(n, end_));
}

void LineReader::skip_start(std::size_t n) {
    assert(consumedTotal_ == 0 && handedOut_ == 0 && block_.empty() && n <= end_);
    std::memmove(buffer_.data(), buffer_.data() + n, end_ - n);
    end_ -= n;
    consumedTotal_ += n;
}

bool LineReader::read_block(std::string_view& block) {
    if (handedOut_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + handedOut_, end_ - handedOut_);
        end_ -= handedOut_;
        handedOut_ = 0;
    }
    for (;;) {
        if (!eof_ && end_ < buffer_.size()) fill();
        std::size_t cut = complete_lines_length();
        if (cut > 0) {
            block = std::string_view(buffer_.data(), cut);
            handedOut_ = cut;
            consumedTotal_ += cut;
            return true;
        }
        if (eof_) return false;  // cut is 0 only when nothing is left
        if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a line longer than the buffer
    }
}

bool LineReader::take_block(std::vector<char>& into, std::string_view& block) {
    if (blockPos_ < block_.size()) {  // what next_line left of the current block
        std::string_view rest = block_.substr(blockPos_);
        into.assign(rest.begin(), rest.end());
        blockPos_ = block_.size();
        block = std::string_view(into.data(), into.size());
        return true;
    }
    std::string_view read;
    if (!read_block(read)) return false;
    into.swap(buffer_);
    // Only the start of the next line moves over to the reader's new buffer.
    // A buffer grown for a long line is not kept for the lines after it, and
    // the start of a long line gets one block of room, not as much again: the
    // block just taken is still held.
    const std::size_t rest = end_ - handedOut_;
    const std::size_t wanted = rest + blockSize_;
    if (buffer_.size() < wanted || buffer_.size() > 2 * wanted) std::vector<char>(wanted).swap(buffer_);
    std::memcpy(buffer_.data(), into.data() + handedOut_, rest);
    end_ -= handedOut_;
    handedOut_ = 0;
    block_ = {};
    blockPos_ = 0;
    block = std::string_view(into.data(), read.size());
    return true;
}

bool LineReader::next_raw_piece(std::string_view& piece) {
    if (blockPos_ < block_.size()) {  // what next_line left of the current block
        piece = block_.substr(blockPos_);
        blockPos_ = block_.size();
        return true;
    }
    block_ = {};
    blockPos_ = 0;
    if (handedOut_ < end_) {  // read but not yet in a block
        piece = std::string_view(buffer_.data() + handedOut_, end_ - handedOut_);
        handedOut_ = end_;
        consumedTotal_ += piece.size();
        return true;
    }
    if (eof_) return false;
    end_ = handedOut_ = 0;
    fill();
    piece = std::string_view(buffer_.data(), end_);
    handedOut_ = end_;
    consumedTotal_ += end_;
    return end_ > 0;
}

bool LineReader::locate_line(std::string_view& line, std::size_t& next) {
    if (blockPos_ >= block_.size()) {
        if (!read_block(block_)) return false;
        blockPos_ = 0;
    }
    std::string_view rest = block_.substr(blockPos_);
    LineSpan span = first_line_span(rest, lineEnd_);
    line = rest.substr(0, span.length);
    next = blockPos_ + span.next;
    return true;
}

bool LineReader::peek_line(std::string_view& line) {
    std::size_t next = 0;
    return locate_line(line, next);
}

bool LineReader::next_line(std::string_view& line) {
    std::size_t next = 0;
    if (!locate_line(line, next)) return false;
    blockPos_ = next;
    return true;
}

}  // namespace tovrik
