#pragma once
// How the fuzz target reads one input: a few option bytes, then the list
// file's bytes and the CSV's bytes.
//
//   byte 0   bits 0-1  CSV line ends: 0 as written, 1 each LF becomes CR LF,
//                      2 each LF becomes CR, 3 each CR not before an LF becomes LF
//            bit 2     the header option
//            bit 3     trouble bytes: every byte of the files is picked from
//                      kTroubleBytes by its value modulo 32, rather than taken as is
//            bits 4-5  worker threads: 1 + value modulo 3
//            bits 6-7  line ends of the list file, as bits 0-1
//   byte 1   bits 0-3  with byte 2, the block size: 1 + the 12-bit value
//            bit 4     columns named by the CSV's first line, in place of byte 3's
//            bits 5-6  the CSV is read: 0 or 3 by its path, 1 through a file
//                      descriptor open on it, 2 from a pipe
//            bit 7     the encoding of the files is given: the one the CSV's
//                      bytes do not show (without it each file's own)
//   byte 3   bits 6-7  columns: 0 all, 1 the first n modulo 45, 2 column c when
//                      bit c modulo 6 of n is set, 3 from n modulo 44 to the last
//            bits 0-5  n
//   the rest           the list file, a 0xFF byte, the CSV (no 0xFF: all CSV)
//
// A missing option byte counts as 0. 0xFF is neither a lead nor a trail byte,
// so giving it up as the separator loses no character that makes trouble.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "extract/csv_columns.h"
#include "extract/text/text_encoding.h"

namespace tovrik::fuzz {

// The bytes that have broken or could break the selection: the letters of the
// conditions A and AB, filler, the separators, the comment mark, CP932 lead
// bytes, trail bytes that equal "@", "|", "\" or none of those, line-end
// bytes, NUL, digits, bytes that are no part of CP932, and UTF-8 lead bytes
// (with 0x80 and 0xA0, E0 A0 80 and E3 80 80 are characters; EF BB BF the
// byte-order mark).
inline constexpr std::string_view kTroubleBytes{
    "AB"
    "x,|'"
    "\x81\x82\x83\xE0\xFC\x9F"
    "\x40\x7C\x5C\xA0\x7E\x80"
    "\r\n"
    "\0"
    "019"
    "\xFD\xC3\xEF"
    "\xE3" "a" "\xBB \xBF",
    32};

inline constexpr unsigned char kSeparator = 0xFF;

enum class CsvSource { Path, OpenFile, Pipe };

struct FuzzCase {
    std::string list;  // bytes of the list file
    std::string csv;   // bytes of the CSV
    CsvSource csvSource = CsvSource::Path;
    std::optional<Encoding> encoding;  // given for both files; none: each file's own
    bool headerOption = false;
    bool columnsFromFirstLine = false;
    ColumnSelection columns{};
    std::size_t blockSize = 1;
    unsigned workers = 1;
};

FuzzCase decode_case(const std::uint8_t* data, std::size_t size);

// One line for the report of a failed case.
std::string describe(const FuzzCase& fuzzCase);

}  // namespace tovrik::fuzz
