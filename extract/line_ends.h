#pragma once
// Where lines end, in one place: the reader cuts blocks of whole lines with it
// and every pass over a block finds its lines through it.
//
// A line ends at a carriage return, alone or followed by a line feed; a lone
// line feed is part of the line. A file whose first line-end character is a
// lone line feed was made where LF ends a line: there LF ends a line and a CR
// just before it is dropped.

#include <cstddef>
#include <string_view>

namespace tovrik {

enum class LineEnd { Unknown, CR, LF };

// Length of the line that starts at the beginning of text, and where the next
// line starts, under the given line end. With Unknown the whole text is one line.
struct LineSpan {
    std::size_t length;
    std::size_t next;
};
LineSpan first_line_span(std::string_view text, LineEnd lineEnd);

// Where the line that holds byte `at` of a block starts, looking back no
// further than `from`, which must start a line.
std::size_t line_start_before(std::string_view block, std::size_t from, std::size_t at, LineEnd lineEnd);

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
