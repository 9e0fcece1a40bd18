#include "extract/csv_columns.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "extract/csv_fields.h"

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

// The commas of a line. With SSE2 (every x86-64), sixteen bytes at a time:
// a compare gives -1 in each comma's lane, taken from a counter of a byte a
// lane, and the counters are added up (psadbw) before any can wrap, every 255
// rounds. Elsewhere, and for the last few bytes, eight at a time: in x = word
// ^ ",,,,,,,,", a byte is zero exactly where a comma was, and the high bit of
// each byte of ~(((x & 0x7F..) + 0x7F..) | x | 0x7F..) marks exactly the zero
// bytes. The marks are added up with one multiply: a popcount instruction is
// not there on every x86-64, and the library call that stands in for it is
// slower.
std::size_t count_commas(std::string_view line) {
    std::size_t count = 0, i = 0;
#ifdef __SSE2__
    const __m128i commas = _mm_set1_epi8(',');
    while (i + 16 <= line.size()) {
        __m128i lanes = _mm_setzero_si128();
        const std::size_t rounds = std::min<std::size_t>((line.size() - i) / 16, 255);
        for (std::size_t r = 0; r < rounds; ++r, i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, commas));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());  // each half's eight lanes
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) + static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    constexpr std::uint64_t kCommas = 0x2C2C2C2C2C2C2C2Cull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
    for (; i + 8 <= line.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, line.data() + i, 8);
        const std::uint64_t x = word ^ kCommas;
        const std::uint64_t marks = ~(((x & kLow7) + kLow7) | x | kLow7) >> 7;  // 1 in each comma's byte
        count += static_cast<std::size_t>((marks * 0x0101010101010101ull) >> 56);
    }
    for (; i < line.size(); ++i) count += line[i] == ',';
    return count;
}

}  // namespace

std::vector<std::string> reference_column_names(std::string_view line, bool quoted) {
    std::vector<std::string> names;
    for_each_field(line, quoted, [&](std::string_view field) {
        append_field_text(field, quoted, names.emplace_back());
        return names.size() <= static_cast<std::size_t>(Km_Max);
    });
    return names;
}

Projection::Projection(const ColumnSelection& columns, bool quoted) : columns_(columns), quoted_(quoted), leading_(0) {
    while (leading_ <= Km_Max && columns_[leading_]) ++leading_;
    for (int c = leading_; c <= Km_Max; ++c)
        if (columns_[c]) leading_ = -1;
    if (leading_ == 0) leading_ = -1;
}

void Projection::append(std::string_view line, std::string& out) const {
    // Read quoted, a line without a double quote has its fields where the
    // plain reading has them: every comma separates. ("\"" is below every
    // Shift JIS trail byte, and no UTF-8 byte of more than one byte is it.)
    const bool quoted = quoted_ && std::memchr(line.data(), '"', line.size()) != nullptr;
    if (leading_ > 0 && !quoted) {
        // Only the first columns are chosen (the usual case): the projection is
        // the front of the line, and the whole line when it has no more fields
        // than that, which one count of its commas tells.
        const std::size_t commas = count_commas(line);
        if (commas < static_cast<std::size_t>(std::min(leading_, Km_Max + 1))) {
            out.append(line);
            return;
        }
        std::size_t start = 0;
        for (int c = 0; c < leading_; ++c) {
            std::size_t comma = find_comma(line, start);
            if (comma == std::string_view::npos) {
                out.append(line);
                return;
            }
            start = comma + 1;
        }
        // A line of more than Km_Max + 1 fields keeps the comma after each chosen field.
        std::size_t after = start;
        int c = leading_;
        while (c <= Km_Max && (after = find_comma(line, after)) != std::string_view::npos) {
            ++after;
            ++c;
        }
        out.append(line.substr(0, c > Km_Max ? start : start - 1));
        return;
    }
    const std::size_t outStart = out.size();
    std::size_t start = 0;
    int c = 0;
    for (std::size_t comma; c <= Km_Max && (comma = quoted ? field_end(line, start, true) : find_comma(line, start)) !=
                                              std::string_view::npos;
         ++c) {
        if (columns_[c]) out.append(line.substr(start, comma + 1 - start));  // field and its comma
        start = comma + 1;
    }
    if (c <= Km_Max) {
        if (columns_[c]) out.append(line.substr(start));
        else if (out.size() > outStart) out.pop_back();  // the comma the last chosen field brought
        // nothing chosen at all: the line stays empty
    }
}

}  // namespace tovrik
