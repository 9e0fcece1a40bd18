#include "extract/text/cp932_unicode.h"

#include <algorithm>

#include "extract/text/cp932.h"
#include "extract/text/text_encoding.h"

namespace tovrik::cp932 {

namespace {

// The two spellings of one character, as UTF-8 bytes.
struct Pair {
    std::string windows;  // the character of the code in the table
    std::string other;    // the character other systems write for it
};

std::string utf8_of(char32_t c) {
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | c >> 6);
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xE0 | c >> 12);
        bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return bytes;
}

// The two-byte codes that another character is written as, besides their
// own (table::kWrittenAs also names codes preferred among those of one
// character, which are no pair).
const std::vector<Pair>& pairs() {
    static const std::vector<Pair> all = [] {
        std::vector<Pair> found;
        for (std::size_t k = 0; k < table::kWrittenAsCount; ++k) {
            const auto other = static_cast<char32_t>(table::kWrittenAs[k] >> 16);
            const unsigned code = table::kWrittenAs[k] & 0xFFFF;
            const char32_t windows = character_of(code);
            if (code >= 0x100 && windows != kNoCharacter && windows != other)
                found.push_back({utf8_of(windows), utf8_of(other)});
        }
        return found;
    }();
    return all;
}

// Calls found(at, length, pair) for each character of text that is either
// spelling of a pair.
template <class Found>
void for_each_paired(std::string_view text, Found&& found) {
    const std::vector<Pair>& all = pairs();
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8::char_length(text, i);
        if (length > 1) {
            const std::string_view character = text.substr(i, length);
            for (const Pair& pair : all)
                if (character == pair.windows || character == pair.other) found(i, length, pair);
        }
        i += length;
    }
}

}  // namespace

bool has_two_spellings(std::string_view utf8Text) {
    bool any = false;
    for_each_paired(utf8Text, [&](std::size_t, std::size_t, const Pair&) { any = true; });
    return any;
}

std::string windows_spelling(std::string_view utf8Text) {
    std::string spelt;
    std::size_t copied = 0;  // bytes of utf8Text in spelt so far
    for_each_paired(utf8Text, [&](std::size_t at, std::size_t length, const Pair& pair) {
        spelt.append(utf8Text.substr(copied, at - copied));
        spelt += pair.windows;
        copied = at + length;
    });
    if (copied == 0) return std::string(utf8Text);
    spelt.append(utf8Text.substr(copied));
    return spelt;
}

std::vector<std::string> unicode_spellings(std::string_view utf8Text, std::size_t most, std::size_t mostExtraBytes) {
    // Counted first: a long text with many such characters is never built.
    std::size_t count = 1;
    for_each_paired(utf8Text, [&](std::size_t, std::size_t, const Pair&) { count = count > most ? count : count * 2; });
    // A spelling is at most a byte longer for each such character: at most
    // half as long again.
    const std::size_t longest = utf8Text.size() + utf8Text.size() / 2;
    if (count > most || (count - 1) > mostExtraBytes / std::max<std::size_t>(longest, 1)) return {};
    // Each spelling as the pieces between such characters and the choice of each.
    std::vector<std::string> all{std::string(utf8Text)};
    all.reserve(count);
    std::vector<std::string> built{std::string()};
    std::size_t copied = 0;
    for_each_paired(utf8Text, [&](std::size_t at, std::size_t length, const Pair& pair) {
        const std::string_view before = utf8Text.substr(copied, at - copied);
        const std::string_view own = utf8Text.substr(at, length);
        const std::string& otherSpelling = own == pair.windows ? pair.other : pair.windows;
        const std::size_t n = built.size();
        for (std::size_t s = 0; s < n; ++s) {
            built[s] += before;
            built.push_back(built[s] + otherSpelling);
            built[s] += own;
        }
        copied = at + length;
    });
    // built[0] is text itself, already first.
    for (std::size_t s = 1; s < built.size(); ++s) all.push_back(built[s] + std::string(utf8Text.substr(copied)));
    return all;
}

}  // namespace tovrik::cp932
