/*
 * Finds where a CSV field ends and what its text is. Where quotes cannot matter, a plain comma
 * search does it; otherwise each byte goes through a FieldReader, whose Separator role marks the
 * end and whose Text role marks the bytes kept.
 */
#include "extract/csv_fields.h"

#include <cstring>

namespace tovrik {

std::size_t field_end(std::string_view line, std::size_t start, bool quoted) {
    if (start >= line.size()) return std::string_view::npos;
    // A field not opening with a quote ends at its first comma, since any quote inside it is
    // ordinary text.
    if (!quoted || line[start] != '"') {
        // No quotes to mind: the next comma, found by the library's search.
        const void* comma = std::memchr(line.data() + start, ',', line.size() - start);
        return comma ? static_cast<std::size_t>(static_cast<const char*>(comma) - line.data()) : std::string_view::npos;
    }
    FieldReader reader(true);
    for (std::size_t i = start; i < line.size(); ++i)
        if (reader.take(line[i]) == FieldReader::Role::Separator) return i;
    // An unclosed quote runs the field to the line's end.
    return std::string_view::npos;
}

void append_field_text(std::string_view field, bool quoted, std::string& out) {
    if (!quoted || field.empty() || field.front() != '"') {
        out.append(field);
        return;
    }
    FieldReader reader(true);
    // Quote bytes are dropped: "a""b" yields a"b.
    for (const char c : field)
        if (reader.take(c) == FieldReader::Role::Text) out += c;
}

}  // namespace tovrik
