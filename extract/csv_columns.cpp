#include "extract/csv_columns.h"

#include <cstring>

namespace tovrik {

namespace {

// "," is below every Shift JIS trail byte, so a comma byte is always a comma
// character and a plain byte search finds exactly the separators.
std::size_t find_comma(std::string_view line, std::size_t from) {
    if (from >= line.size()) return std::string_view::npos;
    const void* hit = std::memchr(line.data() + from, ',', line.size() - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - line.data())
               : std::string_view::npos;
}

}  // namespace

std::vector<std::string> column_names(std::string_view line) {
    std::vector<std::string> names;
    std::size_t start = 0;  // first byte of column c
    int c = 0;
    for (std::size_t comma; c <= Km_Max && (comma = find_comma(line, start)) != std::string_view::npos; ++c) {
        names.emplace_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    if (c <= Km_Max) names.emplace_back(line.substr(start));
    return names;
}

void append_projection(std::string_view line, const ColumnSelection& columns, std::string& out) {
    const std::size_t outStart = out.size();
    std::size_t start = 0;
    int c = 0;
    for (std::size_t comma; c <= Km_Max && (comma = find_comma(line, start)) != std::string_view::npos; ++c) {
        if (columns[c]) out.append(line.substr(start, comma + 1 - start));  // field and its comma
        start = comma + 1;
    }
    if (c <= Km_Max) {
        if (columns[c]) out.append(line.substr(start));
        else if (out.size() > outStart) out.pop_back();  // the comma the last chosen field brought
        // nothing chosen at all: the line stays empty
    }
}

}  // namespace tovrik
