#pragma once
// Folds text so that characters the find options count as one become the
// same bytes: letters of either case (ignoreCase), full and half width
// (ignoreWidth). Only the matcher sees folded text; what is written is always
// the bytes read.
//
// Folding keeps the encoding and keeps lines: a CR or LF folds to itself and
// nothing folds to one, so the n-th line of a folded block is the fold of the
// n-th line of the block. It does not keep lengths (Ａ has two bytes, a one).
// Bytes that are no character (a lone lead byte, invalid UTF-8) stay as they
// are, and stay no character: a folded character never begins with a byte
// that could complete them.
//
//   case   A-Z and Ａ-Ｚ, Α-Ω, А-Я and Ё fold to their small letters.
//   width  U+FF01-U+FF5E fold to ASCII ! to ~, U+3000 to a space, half-width
//          katakana and their marks (U+FF61-U+FF9F) to katakana, a voiced or
//          semi-voiced pair as one character (ｶﾞ to ガ, ﾊﾟ to パ, ｳﾞ to ヴ;
//          a mark that makes no pair folds to ゛ or ゜), and ¢ £ ¬ ¯ ¦ ¥ ₩ to
//          ￠ ￡ ￢ ￣ ￤ ￥ ￦ (U+FFE0-U+FFE6).
// In CP932 every character is written as the lowest of its codes besides
// (cp932.h): 﨑 as ED95 or FAB1 is one folded character.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "extract/text/cp932_chunk_masks.h"
#include "extract/text/text_encoding.h"

namespace tovrik {

struct Folding {
    bool ignoreCase = false;
    bool ignoreWidth = false;
    bool any() const { return ignoreCase || ignoreWidth; }
    bool operator==(const Folding&) const = default;
};

// The character a code point folds to; the code point itself when none.
char32_t fold_character(char32_t c, const Folding& folding);

// Where folded text and the text it was folded from stand side by side: from
// these offsets on (each counted from the start of its own text) the bytes
// of both match one for one, up to the next shift. There is one after every
// character whose folded length differs from its own.
struct FoldShift {
    std::uint32_t folded;
    std::uint32_t original;
};

// Appends the folded text to out; with shifts, adds the places where the
// lengths part (offsets from where text and the appended text begin).
void append_folded(std::string_view text, Encoding encoding, const Folding& folding, std::string& out,
                   std::vector<FoldShift>* shifts = nullptr);

// Folds text into room, from its start: room grows to twice the text's
// length when it is shorter and never shrinks, so that a room used block
// after block is not cleared each time. Returns the folded text.
std::string_view fold_into(std::string_view text, Encoding encoding, const Folding& folding, std::string& room,
                           std::vector<FoldShift>* shifts = nullptr);

// CP932 text is folded 64 bytes at a time where it can be, with the masks of
// the best instruction set the processor has; tests keep it to `limit` and
// below, to check each set.
void limit_fold_lanes(ChunkLanes limit);

// The spellings that unfolded text may hold of one character of folded text
// (unit: its bytes): each character, or half-width kana with its mark, that
// folds to it, the unit itself among them when it folds to itself. Empty
// when unit is not one whole character of the encoding.
std::vector<std::string> spellings_folding_to(std::string_view unit, Encoding encoding, const Folding& folding);

// Whether every character of folded text has no spelling but itself (kanji
// when case is ignored, say): then text holds it folded exactly where it
// holds it as it is.
bool only_spelt_as_itself(std::string_view folded, Encoding encoding, const Folding& folding);

// The fold of a text's start, made only as far as it is asked for: how the
// folded copy of the text reads from a character's start on, for a look at
// one place without folding the rest. Its characters fold as in the copy,
// with what follows them in view (ｶ before ﾞ folds to ガ); only a mark at
// the text's start is taken alone (joins_the_kana_before tells when the copy
// would have joined it to the character before).
class FoldedPrefix {
public:
    FoldedPrefix(Encoding encoding, const Folding& folding) : encoding_(encoding), folding_(folding) {}
    // At least `bytes` folded bytes of text from its start, fewer only when
    // the text ends first; characters past them may be folded too. The view
    // holds until the next call.
    std::string_view at_least(std::string_view text, std::size_t bytes);
    // Where in text the first `folded` bytes of its fold end; `folded` must
    // end a folded character.
    std::size_t original_length(std::size_t folded) const;

private:
    Encoding encoding_;
    Folding folding_;
    std::string room_;
    std::vector<FoldShift> shifts_;
};

// Whether folding joins the character at text[at], a half-width voiced or
// semi-voiced mark, to the half-width kana before it (from text[before],
// the start of the character before): then the folded copy has no character
// that starts there.
bool joins_the_kana_before(std::string_view text, std::size_t before, std::size_t at, Encoding encoding,
                           const Folding& folding);

// The offset in the original text of a folded offset that starts a
// character (or a line), by the shifts append_folded gave.
std::size_t original_offset(const std::vector<FoldShift>& shifts, std::size_t folded);

inline std::string folded(std::string_view text, Encoding encoding, const Folding& folding) {
    std::string out;
    append_folded(text, encoding, folding, out);
    return out;
}

}  // namespace tovrik
