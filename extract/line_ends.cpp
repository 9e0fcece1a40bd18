/*
 * first_line_span measures the line at a text's start and where the next one begins;
 * line_start_before looks back from a byte for the start of its line.
 */
#include "extract/line_ends.h"

#include <cstring>

#include "extract/last_byte.h"

namespace tovrik {

LineSpan first_line_span(std::string_view text, LineEnd lineEnd) {
    if (lineEnd == LineEnd::Unknown) return {text.size(), text.size()};
    const char terminator = lineEnd == LineEnd::LF ? '\n' : '\r';
    const void* found = std::memchr(text.data(), terminator, text.size());
    if (!found) return {text.size(), text.size()};
    std::size_t length = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    std::size_t next = length + 1;
    // For "ab\r\ncd", CR gives length 2 and next 4 by taking the LF; LF gives the same by dropping
    // the CR before it.
    if (lineEnd == LineEnd::CR) {
        if (next < text.size() && text[next] == '\n') ++next;
    } else if (length > 0 && text[length - 1] == '\r') {
        --length;
    }
    return {length, next};
}

std::size_t line_start_before(std::string_view block, std::size_t from, std::size_t at, LineEnd lineEnd) {
    if (lineEnd == LineEnd::Unknown || at <= from) return from;
    const char terminator = lineEnd == LineEnd::LF ? '\n' : '\r';
    const char* last = find_last_byte(block.data() + from, block.data() + at, terminator);
    // No terminator between from and at: the line starts at from, which the caller must make the
    // start of a line.
    if (!last) return from;
    std::size_t start = static_cast<std::size_t>(last - block.data()) + 1;
    // The LF of a CR LF belongs to the line end before it.
    if (lineEnd == LineEnd::CR && start < block.size() && block[start] == '\n') ++start;
    return start;
}

}  // namespace tovrik
