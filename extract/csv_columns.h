#pragma once
// A CSV line seen as columns: fields are split at every "," (or read quoted,
// as extract/csv_fields.h says), and only the first Km_Max + 1 columns count.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "extract/limits.h"

namespace tovrik {

using ColumnSelection = std::array<bool, Km_Max + 1>;

// The names of the line's columns, at most Km_Max + 1, as the line's own bytes
// (read quoted, their texts without the quotes): the plain reading, kept only
// for tests and the fuzz target to check ColumnNamesParser
// (extract/column_names_reader.h) against.
std::vector<std::string> reference_column_names(std::string_view line, bool quoted = false);

// Cuts lines down to the chosen columns: the chosen fields among the first
// Km_Max + 1, joined by their commas.
class Projection {
public:
    // quoted: fields are read quoted; what is written is still the line's own
    // bytes, quotes and all.
    explicit Projection(const ColumnSelection& columns, bool quoted = false);
    // Appends the projection of the line to out.
    void append(std::string_view line, std::string& out) const;

private:
    ColumnSelection columns_;
    bool quoted_;
    int leading_;  // columns 0 to leading_ - 1 are chosen and no others, or -1
};

inline void append_projection(std::string_view line, const ColumnSelection& columns, std::string& out) {
    Projection(columns).append(line, out);
}

inline std::string projection(std::string_view line, const ColumnSelection& columns) {
    std::string out;
    append_projection(line, columns, out);
    return out;
}

}  // namespace tovrik
