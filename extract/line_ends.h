#pragma once
// Where lines end, in one place: the reader cuts blocks of whole lines with it
// and every pass over a block finds its lines through it.
//
// A line ends at a carriage return, alone or followed by a line feed; a lone
// line feed is part of the line. A file whose first line-end character is a
// lone line feed was made where LF ends a line: there LF ends a line and a CR
// just before it is dropped, as is a CR at the very end of the file (what is
// left of a CR LF).

#include <cstddef>
#include <cstring>
#include <string_view>

#include "extract/last_byte.h"

namespace tovrik {

enum class LineEnd { Unknown, CR, LF };

// Length of the line that starts at the beginning of text, and where the next
// line starts, under the given line end. With Unknown the whole text is one line.
// A text without a line end at its end is the file's last line.
struct LineSpan {
    std::size_t length;
    std::size_t next;
};
// Both are inline: a pass over a block with a match on every line calls them
// once a line.
inline LineSpan first_line_span(std::string_view text, LineEnd lineEnd) {
    if (lineEnd == LineEnd::Unknown) return {text.size(), text.size()};
    const char terminator = lineEnd == LineEnd::LF ? '\n' : '\r';
    const void* found = std::memchr(text.data(), terminator, text.size());
    if (!found) {
        const bool crLeft = lineEnd == LineEnd::LF && !text.empty() && text.back() == '\r';
        return {text.size() - (crLeft ? 1 : 0), text.size()};
    }
    std::size_t length = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    std::size_t next = length + 1;
    if (lineEnd == LineEnd::CR) {
        if (next < text.size() && text[next] == '\n') ++next;
    } else if (length > 0 && text[length - 1] == '\r') {
        --length;
    }
    return {length, next};
}

// Where the line that holds byte `at` of a block starts, looking back no
// further than `from`, which must start a line.
inline std::size_t line_start_before(std::string_view block, std::size_t from, std::size_t at, LineEnd lineEnd) {
    if (lineEnd == LineEnd::Unknown || at <= from) return from;
    const char terminator = lineEnd == LineEnd::LF ? '\n' : '\r';
    const char* last = find_last_byte(block.data() + from, block.data() + at, terminator);
    if (!last) return from;
    std::size_t start = static_cast<std::size_t>(last - block.data()) + 1;
    // The LF of a CR LF belongs to the line end before it.
    if (lineEnd == LineEnd::CR && start < block.size() && block[start] == '\n') ++start;
    return start;
}

// Calls f(line) for every line of a block of whole lines.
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
