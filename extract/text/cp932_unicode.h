#pragma once
// The two Unicode spellings of a few CP932 characters. Windows maps 8160 to
// ～ U+FF5E, where JIS X 0208's mapping (as Macs and Unix systems write
// Japanese text) gives 〜 U+301C; likewise 8161 ∥ U+2225 / ‖ U+2016, 817C
// － U+FF0D / − U+2212, 815C ― U+2015 / — U+2014, 8191 ￠ U+FFE0 / ¢ U+00A2,
// 8192 ￡ U+FFE1 / £ U+00A3 and 81CA ￢ U+FFE2 / ¬ U+00AC. The pairs are read
// from the program's CP932 table (cp932.h): the two-byte codes that another
// character is written as. A CP932 condition converted into UTF-8 spells them
// as Windows does, and matches either spelling in a UTF-8 CSV.
//
// The single bytes 5C and 7E, which other systems may write as ¥ and ‾, are
// no pair: in a UTF-8 file a "\" or "~" is the ASCII character itself.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik::cp932 {

// Whether UTF-8 text holds a character of a pair, in either spelling.
bool has_two_spellings(std::string_view utf8Text);

// UTF-8 text with each character of a pair spelt as Windows spells it:
// texts that differ only in how they spell such characters become one. A
// character is cut as utf8::char_length cuts it; other bytes stay as they are.
std::string windows_spelling(std::string_view utf8Text);

// Every way of spelling UTF-8 text with either character of each pair, text
// itself first; an empty vector when there are more than `most`, or when
// those besides text hold more than mostExtraBytes bytes.
std::vector<std::string> unicode_spellings(std::string_view utf8Text, std::size_t most, std::size_t mostExtraBytes);

}  // namespace tovrik::cp932
