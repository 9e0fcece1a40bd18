#include "extract/lines_at_offsets.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>

namespace tovrik {

namespace {

// Bytes of the file held in a buffer: those from `base` on, `held` of them.
struct Held {
    const char* bytes;
    std::uint64_t base;
    std::uint64_t held;
    std::uint64_t fileEnd;

    std::uint64_t end() const { return base + held; }
    char at(std::uint64_t offset) const { return bytes[offset - base]; }
    const char* find(char c, std::uint64_t from) const {
        return static_cast<const char*>(
            std::memchr(bytes + (from - base), c, static_cast<std::size_t>(held - (from - base))));
    }
    std::uint64_t offset_of(const char* p) const { return base + static_cast<std::uint64_t>(p - bytes); }
};

// The first line start at or after `at` (the file's end when no line starts
// there), or nothing when it lies beyond the bytes held. Looks no further
// back than `from`; on nothing, `from` is moved to where the search may go on
// once more bytes are held. Only a line end that finishes at or after `at`
// starts such a line: an LF from at - 1 on, a CR from at - 2 on (CR LF).
std::optional<std::uint64_t> line_start_from(const Held& held, LineEnd lineEnd, std::uint64_t at,
                                             std::uint64_t& from) {
    assert(lineEnd != LineEnd::Unknown && from >= held.base && from <= held.end());
    if (lineEnd == LineEnd::LF) {
        const char* lf = held.find('\n', from);
        if (lf) return held.offset_of(lf) + 1;
        from = held.end();
    } else {
        for (;;) {
            const char* cr = held.find('\r', from);
            if (!cr) {
                from = held.end();
                break;
            }
            const std::uint64_t after = held.offset_of(cr) + 1;
            if (after == held.end()) {
                if (after == held.fileEnd) return after;
                from = after - 1;  // whether an LF follows it is not known yet
                break;
            }
            const std::uint64_t start = held.at(after) == '\n' ? after + 1 : after;
            if (start >= at) return start;
            from = after;
        }
    }
    if (held.end() == held.fileEnd) return held.fileEnd;
    return std::nullopt;
}

// Where the search for a line start at or after `at` begins: the line end
// that finishes there may begin a byte or two before it.
std::uint64_t search_from(std::uint64_t at, LineEnd lineEnd, std::uint64_t base) {
    const std::uint64_t back = lineEnd == LineEnd::CR ? 2 : 1;
    return at - std::min(back, at - base);
}

}  // namespace

LinesAtOffsets::LinesAtOffsets(const platform::InputFile& file, std::uint64_t begin, LineEnd lineEnd)
    : file_(file), begin_(begin), end_(std::max(begin, file.size_left())), lineEnd_(lineEnd) {
    assert(lineEnd != LineEnd::Unknown);
}

OffsetBlock LinesAtOffsets::lines_starting_in(std::uint64_t from, std::uint64_t to, ReadBuffer& buffer) const {
    assert(begin_ <= from && from < to && to <= end_);
    // Two bytes before the range tell whether a line starts at its first
    // byte; a little past it, and an ordinary last line is read whole at once.
    const std::uint64_t base = from == begin_ ? from : search_from(from, LineEnd::CR, begin_);
    const std::uint64_t slack = std::max<std::uint64_t>((to - from) / 16, 2);
    Held held{nullptr, base, std::min(to + slack, end_) - base, end_};
    buffer.reserve(static_cast<std::size_t>(held.held), 0);
    file_.read_exactly_at(base, buffer.data(), static_cast<std::size_t>(held.held));
    held.bytes = buffer.data();

    std::uint64_t first = from;
    if (from > begin_) {
        // A line that starts before `to` shows within the bytes held: they reach past it.
        std::uint64_t searched = search_from(from, lineEnd_, base);
        first = line_start_from(held, lineEnd_, from, searched).value_or(end_);
    }
    if (first >= to) return {std::string_view(), to};

    // The last line that starts in the range ends where the first line at or
    // after `to` starts: read on until that shows, in twice as much each time.
    std::uint64_t searched = search_from(to, lineEnd_, base);
    std::optional<std::uint64_t> last;
    while (!(last = line_start_from(held, lineEnd_, to, searched))) {
        const std::uint64_t more = std::min(held.held, end_ - held.end());
        buffer.reserve(static_cast<std::size_t>(held.held + more), static_cast<std::size_t>(held.held));
        file_.read_exactly_at(held.end(), buffer.data() + held.held, static_cast<std::size_t>(more));
        held.bytes = buffer.data();
        held.held += more;
    }
    assert(*last >= to && *last <= held.end());
    // The block ends with a line end, or at the file's end.
    assert(*last == end_ || held.at(*last - 1) == (lineEnd_ == LineEnd::LF ? '\n' : '\r') ||
           (lineEnd_ == LineEnd::CR && held.at(*last - 1) == '\n' && held.at(*last - 2) == '\r'));
    return {std::string_view(held.bytes + (first - base), static_cast<std::size_t>(*last - first)), first};
}

}  // namespace tovrik
