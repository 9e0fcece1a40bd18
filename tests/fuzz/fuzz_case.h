#pragma once
// How the fuzz target reads one input: five option bytes, then the bytes of
// one to five list files, each ended by a 0xFF byte, and the CSV's bytes.
//
//   byte 0   bits 0-1  CSV line ends: 0 as written, 1 each LF becomes CR LF,
//                      2 each LF becomes CR, 3 each CR not before an LF becomes LF
//            bit 2     the header option
//            bit 3     trouble bytes: every byte of the files is picked from
//                      kTroubleBytes by its value modulo 32, rather than taken as is
//            bits 4-5  worker threads: 1 + value modulo 3
//            bits 6-7  line ends of the list files, as bits 0-1
//   byte 1   bits 0-3  with byte 2, the block size: 1 + the 12-bit value
//            bit 4     columns named by the CSV's first line, in place of byte 3's
//            bits 5-6  the CSV is read: 0 or 3 by its path, 1 through a file
//                      descriptor open on it, 2 from a pipe
//            bit 7     the encoding of the files is given: the one the CSV's
//                      bytes do not show (without it each file's own)
//   byte 3   bits 6-7  columns: 0 all, 1 the first n modulo 45, 2 column c when
//                      bit c modulo 6 of n is set, 3 from n modulo 44 to the last
//            bits 0-5  n
//   byte 4   the find options, each a bit: 0 letter case ignored, 1 width
//            ignored, 2 whole fields, 3 quoted fields, 4 row counts, 5 no limits
//   the rest           the first list file, a 0xFF byte, then up to four more
//                      lists, each a kind byte, its bytes and a 0xFF byte;
//                      the CSV is what follows the last list's 0xFF (no 0xFF
//                      at all: all CSV, and the one list is empty). Past the
//                      last list there can be (kMostLists), a 0xFF is a
//                      byte of the CSV.
//
// The first list is always the file codes.lst, with no output before the run.
// A later list's kind byte says what it is:
//            bits 0-3  0 and 8-15 the file codesN.lst (N its place, 2 to 5);
//                      1 the same name as an earlier list (the one whose place,
//                      counted from 0, is bits 5-7 modulo the lists before it);
//                      2 data.lst, beside the CSV data.csv: its output is
//                      data$.csv (data.csv when the CSV comes from a pipe);
//                      3 data.lst, with data$.csv a link to the CSV as well;
//                      4 codesN.lst is a folder; 5 there is no codesN.lst;
//                      6 codesN.lst is UTF-16 (its bytes after FF FE);
//                      7 the file codesN.lst, its output name taken by a folder
//            bit 4     no output of an earlier run is there (without it an old
//                      one is, and must stay unless the list is written)
//            bit 5     for codesN.lst (not 1, 2 or 3): it stands in the folder
//                      other/ beside the CSV's, so one run takes list files
//                      from two folders
// data.lst named again is the same file as before, as a name named twice is.
//
// A missing option or kind byte counts as 0. 0xFF is neither a lead nor a
// trail byte, so giving it up as the separator loses no character that makes
// trouble. An input with one 0xFF is one list file and a CSV, as the seeds
// of corpus/ made for a single list are.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extract/csv_columns.h"
#include "extract/find_options.h"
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

// At most this many lists in one run, whether the CSV is read by its path,
// through a descriptor or from a pipe.
inline constexpr std::size_t kMostLists = 5;

// What stands at a chosen list's name when the run starts.
enum class ListKind {
    File,                  // the list file, of the list's bytes
    Folder,                // a folder: the list cannot be opened
    Missing,               // nothing: the list cannot be opened
    Utf16,                 // a file that starts with a UTF-16 byte-order mark: refused
    OutputIsAFolder,       // the list file, its output name taken by a folder: the output cannot be made
    BothOutputsAreTheCsv,  // data.lst beside data.csv, with data$.csv a link to data.csv
};

// One chosen entry of the run's list, in list order. Entries of one name are
// one file: a later one is a copy of the first.
struct FuzzList {
    std::string name;  // codes.lst, codes2.lst ... codes5.lst or data.lst, other/ before codesN.lst
    ListKind kind = ListKind::File;
    std::string bytes;  // of the list file (after the mark for Utf16)
    bool oldOutput = false;  // an output of an earlier run is at its output name
};

struct FuzzCase {
    std::vector<FuzzList> lists;  // one to kMostLists
    std::string csv;              // bytes of the CSV, data.csv
    CsvSource csvSource = CsvSource::Path;
    std::optional<Encoding> encoding;  // given for every file; none: each file's own
    bool headerOption = false;
    bool columnsFromFirstLine = false;
    ColumnSelection columns{};
    std::size_t blockSize = 1;
    unsigned workers = 1;
    FindOptions options;
};

inline constexpr std::string_view kCsvName = "data.csv";
// The second folder of list files, in the CSV's folder.
inline constexpr std::string_view kOtherFolder = "other";

FuzzCase decode_case(const std::uint8_t* data, std::size_t size);

// One line for the report of a failed case: its options, and each list.
std::string describe(const FuzzCase& fuzzCase);
std::string describe(const FuzzList& list);

}  // namespace tovrik::fuzz
