#include "extract/line_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <utility>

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
    atOffsets_ = file_->can_read_at();
    assert(check_invariants());
}

LineReader::LineReader(int fd, const std::string& name, std::size_t blockSize)
    : blockSize_(std::max<std::size_t>(blockSize, 2)) {
    file_.emplace(platform::InputFile::from_stream(fd, name));
    fileSize_ = file_->size_left();
    buffer_.resize(blockSize_);
    assert(check_invariants());
}

LineReader::LineReader(platform::InputFile file, std::size_t blockSize)
    : blockSize_(std::max<std::size_t>(blockSize, 2)) {
    file_.emplace(std::move(file));
    fileSize_ = file_->size_left();
    atOffsets_ = file_->can_read_at();
    buffer_.resize(blockSize_);
    assert(check_invariants());
}

LineReader::~LineReader() = default;

bool LineReader::check_invariants() const {
    assert(blockSize_ >= 2 && file_);
    assert(buffer_.size() >= blockSize_);
    assert(end_ <= buffer_.size());
    assert(handedOut_ <= end_);
    assert(searched_ <= end_ && (searched_ == 0 || handedOut_ == 0));
    assert(block_.empty() || (block_.data() == buffer_.data() && block_.size() == handedOut_));
    assert(blockPos_ <= block_.size());
    assert(consumedTotal_ >= handedOut_);
    return true;
}

void LineReader::fill() {
    const std::size_t got = file_->read(buffer_.data() + end_, buffer_.size() - end_);
    end_ += got;
    if (got == 0) eof_ = true;
}

// Bytes at the front of the buffer that make whole lines whose ends are known.
// A line longer than what one read brings (a pipe gives 64 KiB at a time) is
// searched once: only the bytes after searched_ are new.
std::size_t LineReader::complete_lines_length() {
    const char* begin = buffer_.data();
    const char* end = begin + end_;
    const char* from = begin + std::min(searched_, end_);
    if (lineEnd_ == LineEnd::Unknown) {
        const char* cr = find_byte(from, end, '\r');
        const char* lf = find_byte(from, cr ? cr : end, '\n');
        if (lf) lineEnd_ = LineEnd::LF;
        else if (cr) lineEnd_ = LineEnd::CR;
        else {
            searched_ = end_;
            return eof_ ? end_ : 0;
        }
    }
    if (eof_) return end_;
    if (lineEnd_ == LineEnd::LF) {
        const char* lf = find_last_byte(from, end, '\n');
        if (!lf) searched_ = end_;
        return lf ? static_cast<std::size_t>(lf - begin) + 1 : 0;
    }
    // A CR as the very last byte may still be followed by its LF: leave it.
    if (end_ == 0) return 0;
    const char* cr = from < end - 1 ? find_last_byte(from, end - 1, '\r') : nullptr;
    if (!cr) {
        searched_ = std::max(searched_, end_ - 1);
        return 0;
    }
    std::size_t cut = static_cast<std::size_t>(cr - begin) + 1;
    if (cut < end_ && buffer_[cut] == '\n') ++cut;
    return cut;
}

DetectedEncoding detect_encoding_from(platform::InputFile& file, std::uint64_t from) {
    // Read in pieces (no more than the file holds) of under 128 KiB: a larger
    // buffer would be mapped and unmapped on its own, which makes glibc's
    // malloc keep later buffers of up to its size in the heap, and the long
    // lines that follow would then take that much more memory.
    const std::uint64_t left = file.size_left() > from ? file.size_left() - from : 0;
    const std::size_t size = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(left + 1, kEncodingSampleBytes + 1, std::uint64_t{120} << 10));
    const std::unique_ptr<char[]> buffer(new char[size]);
    const std::string_view piece(buffer.get(), size);
    for (std::uint64_t at = from;;) {
        const std::size_t got = file.read_at(at, buffer.get(), piece.size());
        if (got == 0) return {Encoding::Cp932, false, true};  // ASCII to the end
        const std::size_t first = first_non_ascii(std::string_view(piece.data(), got));
        if (first == std::string_view::npos) {
            at += got;
            continue;
        }
        // The sample, and one byte more: whether the file ends within it.
        std::string sample(piece.data() + first, got - first);
        at += got;
        while (sample.size() <= kEncodingSampleBytes) {
            const std::size_t more = file.read_at(at, buffer.get(), kEncodingSampleBytes + 1 - sample.size());
            if (more == 0) break;
            sample.append(piece.data(), more);
            at += more;
        }
        return detect_encoding(sample, sample.size() <= kEncodingSampleBytes, false);
    }
}

DetectedEncoding LineReader::tell_encoding(bool lookFurther) {
    constexpr std::size_t kSample = kEncodingSampleBytes;
    std::string_view start = peek_start(kSample + 1);
    std::size_t first = first_non_ascii(start);
    if (first == std::string_view::npos && start.size() > kSample && lookFurther) {
        if (file_->can_read_at()) return detect_encoding_from(*file_, start.size());
        // A stream: its bytes are held until the first non-ASCII one, within
        // kEncodingHoldBytes (and one byte more, to tell whether it goes on).
        std::size_t searched = start.size();
        while (first == std::string_view::npos && searched <= kEncodingHoldBytes) {
            start = peek_start(std::min(kEncodingHoldBytes + 1, 2 * searched));
            if (start.size() == searched) break;  // its end
            first = first_non_ascii(start.substr(searched));
            if (first != std::string_view::npos) first += searched;
            searched = start.size();
        }
        if (first == std::string_view::npos || first >= kEncodingHoldBytes)
            return {Encoding::Cp932, false, start.size() <= kEncodingHoldBytes};
    }
    if (first != std::string_view::npos) start = peek_start(first + kSample + 1);
    const bool whole = first == std::string_view::npos ? start.size() <= kSample : start.size() <= first + kSample;
    return detect_encoding(start, whole);
}

std::string_view LineReader::peek_start(std::size_t n) {
    assert(consumedTotal_ == 0 && handedOut_ == 0 && block_.empty());
    if (buffer_.size() < n) buffer_.resize(n);
    while (!eof_ && end_ < n) fill();
    assert(check_invariants());
    return std::string_view(buffer_.data(), std::min(n, end_));
}

void LineReader::skip_start(std::size_t n) {
    assert(consumedTotal_ == 0 && handedOut_ == 0 && block_.empty() && n <= end_);
    std::memmove(buffer_.data(), buffer_.data() + n, end_ - n);
    end_ -= n;
    searched_ = 0;
    consumedTotal_ += n;
    assert(check_invariants());
}

bool LineReader::read_block(std::string_view& block) {
    if (handedOut_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + handedOut_, end_ - handedOut_);
        end_ -= handedOut_;
        handedOut_ = 0;
        assert(blockPos_ == block_.size());
        block_ = {};  // all taken, and its bytes are gone
        blockPos_ = 0;
    }
    for (;;) {
        if (!eof_ && end_ < buffer_.size()) fill();
        std::size_t cut = complete_lines_length();
        if (cut > 0) {
            searched_ = 0;  // what is left moves to the buffer's front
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
        assert(check_invariants());
        return true;
    }
    std::string_view read;
    if (!read_block(read)) {
        assert(check_invariants());
        return false;
    }
    into.swap(buffer_);
    // Only the start of the next line moves over to the reader's new buffer.
    // A buffer grown for a long line is not kept for the lines after it, and
    // the start of a long line gets one block of room, not as much again: the
    // block just taken is still held.
    // A new buffer gets an eighth of a block to spare: the buffers that come
    // back from the workers then serve again whatever the start of the next
    // line, instead of a fresh (zero-filled) one for nearly every block.
    const std::size_t rest = end_ - handedOut_;
    const std::size_t wanted = rest + blockSize_;
    if (buffer_.size() < wanted || buffer_.size() > 2 * wanted)
        std::vector<char>(wanted + blockSize_ / 8).swap(buffer_);
    std::memcpy(buffer_.data(), into.data() + handedOut_, rest);
    end_ -= handedOut_;
    handedOut_ = 0;
    block_ = {};
    blockPos_ = 0;
    block = std::string_view(into.data(), read.size());
    assert(check_invariants());
    return true;
}

bool LineReader::next_raw_piece(std::string_view& piece) {
    if (blockPos_ < block_.size()) {  // what next_line left of the current block
        piece = block_.substr(blockPos_);
        blockPos_ = block_.size();
        assert(check_invariants());
        return true;
    }
    block_ = {};
    blockPos_ = 0;
    if (handedOut_ < end_) {  // read but not yet in a block
        piece = std::string_view(buffer_.data() + handedOut_, end_ - handedOut_);
        handedOut_ = end_;
        consumedTotal_ += piece.size();
        assert(check_invariants());
        return true;
    }
    if (eof_) {
        assert(check_invariants());
        return false;
    }
    end_ = handedOut_ = 0;
    fill();
    piece = std::string_view(buffer_.data(), end_);
    handedOut_ = end_;
    consumedTotal_ += end_;
    assert(check_invariants());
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
    const bool found = locate_line(line, next);
    assert(check_invariants());
    return found;
}

bool LineReader::next_line(std::string_view& line) {
    std::size_t next = 0;
    const bool found = locate_line(line, next);
    if (found) blockPos_ = next;
    assert(check_invariants());
    return found;
}

}  // namespace tovrik
