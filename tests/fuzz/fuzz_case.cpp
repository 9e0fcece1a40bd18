/*
 * Turns one raw fuzz input into a FuzzCase and renders cases as report lines. decode_case reads
 * the option bytes into flags, block size, worker count, columns and find options. It then cuts
 * the body at separator bytes into list files, and what is left becomes the CSV. list_of builds
 * each list from its slice, and file_bytes maps its bytes and rewrites line ends through
 * with_line_ends. Lists are built in order because a later one may copy or look up an earlier one.
 */
#include "tests/fuzz/fuzz_case.h"

#include <algorithm>

#include "extract/limits.h"

namespace tovrik::fuzz {

namespace {

// Choice 0 or any value above 3 keeps the text as is. Choice 3 keeps a CR that comes before an LF,
// so "a\r\nb\r" becomes "a\r\nb\n".
std::string with_line_ends(std::string text, unsigned choice) {
    std::string out;
    // Choice 1 at most doubles the size, so this reserve covers every choice.
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (choice == 1 && ch == '\n') out += "\r\n";
        else if (choice == 2 && ch == '\n') out += '\r';
        else if (choice == 3 && ch == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) out += '\n';
        else out += ch;
    }
    return out;
}

// With trouble set, each byte picks a character of kTroubleBytes by its value modulo 32, so byte
// 33 picks index 1, 'B'.
std::string file_bytes(const std::uint8_t* from, const std::uint8_t* to, bool trouble, unsigned lineEnds) {
    std::string text;
    text.reserve(static_cast<std::size_t>(to - from));
    for (const std::uint8_t* p = from; p != to; ++p)
        text += trouble ? kTroubleBytes[*p % kTroubleBytes.size()] : static_cast<char>(*p);
    return with_line_ends(std::move(text), lineEnds);
}

ColumnSelection columns_of(std::uint8_t choice) {
    ColumnSelection columns{};
    // The top two bits choose the mode and the low six give n. For example, 0x43 is mode 1 with n
    // 3, which selects columns 0 to 2.
    const unsigned n = choice & 63u;
    for (unsigned c = 0; c <= Km_Max; ++c) {
        switch (choice >> 6) {
        case 0: columns[c] = true; break;
        // Taking n modulo Km_Max + 2 lets n reach Km_Max + 1, which selects every column.
        case 1: columns[c] = c < n % (Km_Max + 2); break;
        case 2: columns[c] = (n >> (c % 6)) & 1u; break;
        // The start is taken modulo Km_Max + 1, so this mode always selects at least the last
        // column.
        default: columns[c] = c >= n % (Km_Max + 1); break;
        }
    }
    return columns;
}

const char* kind_name(ListKind kind) {
    switch (kind) {
    case ListKind::File: return "file";
    case ListKind::Folder: return "a folder";
    case ListKind::Missing: return "missing";
    case ListKind::Utf16: return "UTF-16";
    case ListKind::OutputIsAFolder: return "file, its output name a folder";
    case ListKind::BothOutputsAreTheCsv: return "file, both output names the CSV";
    }
    return "?";
}

// The list at place (counted from 0) from its part of the input: the first
// is the file codes.lst of all its bytes, a later one starts with its kind byte.
FuzzList list_of(const std::uint8_t* from, const std::uint8_t* to, std::size_t place,
                 const std::vector<FuzzList>& before, bool trouble, unsigned lineEnds) {
    if (place == 0) return FuzzList{.name = "codes.lst", .bytes = file_bytes(from, to, trouble, lineEnds)};
    // An empty slice gives kind 0, a plain codesN.lst file. Its bit 4 is then clear, so an old
    // output is present.
    const std::uint8_t kind = from != to ? *from++ : 0;
    FuzzList list{.name = "codes" + std::to_string(place + 1) + ".lst",
                  .bytes = file_bytes(from, to, trouble, lineEnds),
                  .oldOutput = !((kind >> 4) & 1u)};
    // If an earlier data.lst exists, it is returned unchanged, so both entries stay one file.
    // Otherwise this list is renamed data.lst with the given kind.
    auto named_after_the_csv = [&](ListKind what) {
        for (const FuzzList& earlier : before)
            if (earlier.name == "data.lst") return earlier;
        list.name = "data.lst";
        list.kind = what;
        return list;
    };
    switch (kind & 15u) {
    // The list before this one always exists here, since place is above 0. For example, kind 0x61
    // with two earlier lists copies entry 3 % 2 = 1.
    case 1: return before[(kind >> 5) % before.size()];
    case 2: return named_after_the_csv(ListKind::File);
    case 3: return named_after_the_csv(ListKind::BothOutputsAreTheCsv);
    case 4: list.kind = ListKind::Folder; break;
    case 5: list.kind = ListKind::Missing; break;
    case 6: list.kind = ListKind::Utf16; break;
    case 7: list.kind = ListKind::OutputIsAFolder; break;
    default: break;
    }
    // Kinds 1 to 3 have already returned, so the other/ prefix only reaches codesN.lst names.
    if ((kind >> 5) & 1u) list.name = std::string(kOtherFolder) + "/" + list.name;
    return list;
}

}  // namespace

FuzzCase decode_case(const std::uint8_t* data, std::size_t size) {
    std::uint8_t option[5] = {0, 0, 0, 0, 0};
    // An input shorter than five bytes leaves the missing option bytes at 0.
    const std::size_t optionCount = std::min<std::size_t>(size, 5);
    std::copy(data, data + optionCount, option);
    const std::uint8_t* body = data + optionCount;
    const std::uint8_t* end = data + size;

    FuzzCase fuzzCase;
    const bool trouble = (option[0] >> 3) & 1u;
    fuzzCase.headerOption = (option[0] >> 2) & 1u;
    // A value of 3 wraps to 0, so the result is one to three workers.
    fuzzCase.workers = 1 + ((option[0] >> 4) & 3u) % 3;
    // For example, option[1] 0x0A and option[2] 0x05 give 0xA05 + 1 = 2566. The range is 1 to
    // 4096.
    fuzzCase.blockSize = 1 + ((std::size_t{option[1] & 15u} << 8) | option[2]);
    fuzzCase.columnsFromFirstLine = (option[1] >> 4) & 1u;
    const unsigned source = (option[1] >> 5) & 3u;
    fuzzCase.csvSource = source == 1 ? CsvSource::OpenFile : source == 2 ? CsvSource::Pipe : CsvSource::Path;
    fuzzCase.columns = columns_of(option[3]);
    fuzzCase.options = {.ignoreCase = (option[4] & 1u) != 0,
                        .ignoreWidth = (option[4] & 2u) != 0,
                        .wholeField = (option[4] & 4u) != 0,
                        .quoted = (option[4] & 8u) != 0,
                        .rowCounts = (option[4] & 16u) != 0,
                        .noLimits = (option[4] & 32u) != 0};

    const unsigned listEnds = option[0] >> 6;
    const std::uint8_t* at = body;
    // The loop stops when no separator is left or after five lists, so any separator after that
    // stays in the CSV.
    for (std::size_t place = 0; place < kMostLists; ++place) {
        const std::uint8_t* separator = std::find(at, end, kSeparator);
        if (separator == end) break;
        fuzzCase.lists.push_back(list_of(at, separator, place, fuzzCase.lists, trouble, listEnds));
        at = separator + 1;
    }
    // With no separator at all, the whole body is the CSV and codes.lst is empty.
    if (fuzzCase.lists.empty()) fuzzCase.lists.push_back(FuzzList{.name = "codes.lst"});
    fuzzCase.csv = file_bytes(at, end, trouble, option[0] & 3u);
    // Sets the encoding the CSV's bytes do not show: Cp932 when they detect as UTF-8, and UTF-8
    // otherwise.
    if (option[1] >> 7) {
        const bool utf8 = detect_encoding(fuzzCase.csv, true).encoding == Encoding::Utf8;
        fuzzCase.encoding = utf8 ? Encoding::Cp932 : Encoding::Utf8;
    }
    return fuzzCase;
}

std::string describe(const FuzzCase& fuzzCase) {
    std::string columns;  // as ranges: 0-3,7
    for (int c = 0; c <= Km_Max; ++c) {
        if (!fuzzCase.columns[c]) continue;
        int last = c;
        while (last < Km_Max && fuzzCase.columns[last + 1]) ++last;
        columns += (columns.empty() ? "" : ",") + std::to_string(c) + (last > c ? "-" + std::to_string(last) : "");
        // Jumping to the end of the run makes the loop's increment resume after it.
        c = last;
    }
    const char* source = fuzzCase.csvSource == CsvSource::OpenFile ? "through an open file descriptor"
                         : fuzzCase.csvSource == CsvSource::Pipe   ? "from a pipe"
                                                                   : "by its path";
    return "block size " + std::to_string(fuzzCase.blockSize) + ", " + std::to_string(fuzzCase.workers) +
           " worker(s), header option " + (fuzzCase.headerOption ? "on" : "off") + ", columns " +
           (fuzzCase.columnsFromFirstLine ? "named by the first line" : columns.empty() ? "none" : columns) +
           ", " + std::to_string(fuzzCase.lists.size()) + " list(s), CSV " + std::to_string(fuzzCase.csv.size()) +
           " bytes read " + source + ", encoding " +
           (fuzzCase.encoding ? std::string(encoding_name(*fuzzCase.encoding)) + " given" : "of each file") +
           [&] {
               std::string options;
               for (const FindOptionInfo& option : kFindOptions)
                   if (fuzzCase.options.*(option.member)) options += " " + std::string(option.flag);
               return options.empty() ? std::string() : ", options" + options;
           }();
}

std::string describe(const FuzzList& list) {
    return list.name + " (" + kind_name(list.kind) + ", " + std::to_string(list.bytes.size()) + " bytes, " +
           (list.oldOutput ? "an old output there" : "no old output") + ")";
}

}  // namespace tovrik::fuzz
