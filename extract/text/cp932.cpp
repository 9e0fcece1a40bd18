#include "extract/text/cp932.h"

#include <algorithm>
#include <string>
#include <vector>

#include "extract/text/sjis.h"
#include "extract/text/text_encoding.h"

namespace tovrik::cp932 {

namespace {

// Position of a two-byte code in table::kDouble, or -1 when it is none.
int double_index(unsigned code) {
    const unsigned lead = code >> 8, trail = code & 0xFF;
    if (!sjis::is_lead(static_cast<unsigned char>(lead)) || !sjis::is_trail(static_cast<unsigned char>(trail)))
        return -1;
    const unsigned row = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 0x1F;
    const unsigned column = trail <= 0x7E ? trail - 0x40 : trail - 0x80 + 0x3F;
    return static_cast<int>(row * 188 + column);
}

unsigned code_of_index(std::size_t index) {
    const unsigned row = static_cast<unsigned>(index / 188), column = static_cast<unsigned>(index % 188);
    const unsigned lead = row < 0x1F ? 0x81 + row : 0xE0 + row - 0x1F;
    const unsigned trail = column < 0x3F ? 0x40 + column : 0x80 + column - 0x3F;
    return lead << 8 | trail;
}

// Every code with its character, as character << 16 | code, in rising order:
// the codes of one character side by side, the lowest first.
const std::vector<std::uint32_t>& by_character() {
    static const std::vector<std::uint32_t> index = [] {
        std::vector<std::uint32_t> all;
        for (unsigned b = 0; b < 256; ++b)
            if (table::kSingle[b] != kNoCharacter) all.push_back(std::uint32_t{table::kSingle[b]} << 16 | b);
        for (std::size_t i = 0; i < std::size_t{60} * 188; ++i)
            if (table::kDouble[i] != kNoCharacter)
                all.push_back(std::uint32_t{table::kDouble[i]} << 16 | code_of_index(i));
        std::sort(all.begin(), all.end());
        return all;
    }();
    return index;
}

// Bit per two-byte code: set when another code stands for its character. Most
// characters have one code, and a long condition is read through quickly.
const std::vector<bool>& shared_codes() {
    static const std::vector<bool> shared = [] {
        std::vector<bool> bits(0x10000, false);
        const std::vector<std::uint32_t>& index = by_character();
        for (std::size_t i = 0; i + 1 < index.size(); ++i)
            if ((index[i] >> 16) == (index[i + 1] >> 16)) bits[index[i] & 0xFFFF] = bits[index[i + 1] & 0xFFFF] = true;
        return bits;
    }();
    return shared;
}

}  // namespace

char32_t character_of(unsigned code) {
    if (code < 0x100) return table::kSingle[code];
    const int index = double_index(code);
    return index < 0 ? kNoCharacter : table::kDouble[index];
}

std::optional<unsigned> code_of(char32_t character) {
    if (character >= kNoCharacter) return std::nullopt;
    const std::uint32_t key = static_cast<std::uint32_t>(character) << 16;
    const std::uint32_t* writtenAsEnd = table::kWrittenAs + table::kWrittenAsCount;
    const std::uint32_t* other = std::lower_bound(table::kWrittenAs, writtenAsEnd, key);
    if (other != writtenAsEnd && (*other >> 16) == character) return *other & 0xFFFF;
    const std::vector<std::uint32_t>& index = by_character();
    const auto lowest = std::lower_bound(index.begin(), index.end(), key);
    if (lowest != index.end() && (*lowest >> 16) == character) return *lowest & 0xFFFF;
    return std::nullopt;
}

SameCharacterCodes codes_like(unsigned code) {
    SameCharacterCodes same{{static_cast<std::uint16_t>(code), 0, 0}, 1};
    const char32_t character = character_of(code);
    if (character == kNoCharacter) return same;
    const std::vector<std::uint32_t>& index = by_character();
    const std::uint32_t key = static_cast<std::uint32_t>(character) << 16;
    auto it = std::lower_bound(index.begin(), index.end(), key);
    same.count = 0;
    for (; it != index.end() && (*it >> 16) == character && same.count < 3; ++it)
        same.codes[same.count++] = static_cast<std::uint16_t>(*it & 0xFFFF);
    return same;
}

unsigned lowest_code_like(unsigned code) {
    // Most codes are their character's only one: a bit tells, with no search.
    if (code >= 0x10000 || !shared_codes()[code]) return code;
    return codes_like(code).codes[0];
}

namespace {

// The two-byte code at text[i].
unsigned code_at(std::string_view text, std::size_t i) {
    return unsigned{static_cast<unsigned char>(text[i])} << 8 | static_cast<unsigned char>(text[i + 1]);
}

// Calls found(at, codes) for each character of text with more than one code.
template <class Found>
void for_each_shared(std::string_view text, Found&& found) {
    const std::vector<bool>& shared = shared_codes();
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sjis::char_length(text, i);
        if (length == 2) {
            const unsigned code = code_at(text, i);
            if (shared[code]) found(i, codes_like(code));
        }
        i += length;
    }
}

}  // namespace

std::string lowest_spelling(std::string_view text) {
    std::string lowest(text);
    if (first_non_ascii(text) == std::string_view::npos) return lowest;  // no character of two bytes
    for_each_shared(text, [&](std::size_t at, const SameCharacterCodes& same) {
        lowest[at] = static_cast<char>(same.codes[0] >> 8);
        lowest[at + 1] = static_cast<char>(same.codes[0] & 0xFF);
    });
    return lowest;
}

std::vector<std::string> spellings(std::string_view text, std::size_t most, std::size_t mostExtraBytes) {
    // Characters of one byte have one code each (a list of plain codes).
    if (most > 0 && first_non_ascii(text) == std::string_view::npos) {
        std::vector<std::string> one;
        one.emplace_back(text);  // one copy: a condition may be as long as a line
        return one;
    }
    // Counted first: a long text with many such characters is never built.
    std::size_t count = 1;
    for_each_shared(text, [&](std::size_t, const SameCharacterCodes& same) {
        count = count > most ? count : count * same.count;
    });
    if (count > most || (count - 1) > mostExtraBytes / std::max<std::size_t>(text.size(), 1)) return {};
    std::vector<std::string> all{std::string(text)};
    all.reserve(count);
    for_each_shared(text, [&](std::size_t at, const SameCharacterCodes& same) {
        const std::size_t before = all.size();
        const unsigned own = code_at(text, at);
        for (unsigned k = 0; k < same.count; ++k) {
            if (same.codes[k] == own) continue;
            for (std::size_t s = 0; s < before; ++s) {
                std::string other = all[s];
                other[at] = static_cast<char>(same.codes[k] >> 8);
                other[at + 1] = static_cast<char>(same.codes[k] & 0xFF);
                all.push_back(std::move(other));
            }
        }
    });
    return all;
}

}  // namespace tovrik::cp932
