#pragma once
// The program's own CP932 table (cp932_table.cpp, generated from glibc's), so
// that every system converts conditions and shows names alike. A code is a
// single byte (below 0x100) or lead << 8 | trail.
//
// Some characters have two or three codes (NEC row 13, the NEC-selected IBM
// extensions ED40-EEFC, the IBM extensions FA40-FC4B): 﨑 is ED95 and FAB1,
// ∵ 81E6, 879A and FA5B. All of them stand for the character, and text from
// older and newer systems differs in which one it uses.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik::cp932 {

inline constexpr char32_t kNoCharacter = 0xFFFF;

// The character a code stands for; kNoCharacter for none (0x80, 0xA0,
// 0xFD-0xFF, a lone lead byte, an unassigned code).
char32_t character_of(unsigned code);

// The code a character is written as, nullopt when CP932 has none. Besides
// the codes' own characters it takes those Japanese text from other systems
// uses for them (〜 U+301C for 8160, − U+2212 for 817C, ¥ for 5C, ...).
std::optional<unsigned> code_of(char32_t character);

// The codes that stand for the same character as `code`, in rising order and
// `code` among them; only `code` when no other does (or it stands for none).
struct SameCharacterCodes {
    std::uint16_t codes[3];
    unsigned count;
};
SameCharacterCodes codes_like(unsigned code);

// The lowest of codes_like(code): one code for all spellings of a character.
unsigned lowest_code_like(unsigned code);

// Text with each character's lowest code: texts that differ only in which
// code a character takes become one. Characters are cut as sjis.h cuts them;
// every code with a like one is a whole two-byte character, so the text keeps
// its length and its cuts.
std::string lowest_spelling(std::string_view text);

// Every way of writing text with codes_like of its characters, text itself
// first; an empty vector when there are more than `most`, or when those
// besides text hold more than mostExtraBytes bytes.
std::vector<std::string> spellings(std::string_view text, std::size_t most, std::size_t mostExtraBytes);

namespace table {
extern const std::uint16_t kSingle[256];
extern const std::uint16_t kDouble[];
extern const std::uint32_t kWrittenAs[];
extern const std::size_t kWrittenAsCount;
}  // namespace table

}  // namespace tovrik::cp932
