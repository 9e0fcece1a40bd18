#include "extract/text/folding.h"

#include <array>

#include "extract/text/cp932.h"
#include "extract/text/sjis.h"

namespace tovrik {

namespace {

// Katakana for the half-width forms U+FF61 to U+FF9F.
constexpr std::array<char16_t, 0x3F> kHalfWidthKana{
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};

constexpr char32_t kVoicedMark = 0xFF9E, kSemiVoicedMark = 0xFF9F;

// The katakana a half-width one makes with the mark after it; 0 for none.
char32_t with_mark(char32_t kana, char32_t mark) {
    const bool kaToTo = kana >= 0x30AB && kana <= 0x30C8 && kana != 0x30C3;  // カ to ト but ッ
    const bool haToHo = kana >= 0x30CF && kana <= 0x30DB && (kana - 0x30CF) % 3 == 0;
    if (mark == kVoicedMark) {
        if (kana == 0x30A6) return 0x30F4;  // ヴ
        // The voiced ones follow their plain ones at once: カ ガ キ ギ ... (ツ ヅ too).
        if (kaToTo && ((kana <= 0x30C1 && (kana - 0x30AB) % 2 == 0) || (kana >= 0x30C4 && (kana - 0x30C4) % 2 == 0)))
            return kana + 1;
        if (haToHo) return kana + 1;
        return 0;
    }
    return haToHo ? kana + 2 : 0;
}

char32_t fold_width(char32_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;
    if (c == 0x3000) return 0x20;
    if (c >= 0xFF61 && c <= 0xFF9F) return kHalfWidthKana[c - 0xFF61];
    switch (c) {
    case 0x00A2: return 0xFFE0;
    case 0x00A3: return 0xFFE1;
    case 0x00AC: return 0xFFE2;
    case 0x00AF: return 0xFFE3;
    case 0x00A6: return 0xFFE4;
    case 0x00A5: return 0xFFE5;
    case 0x20A9: return 0xFFE6;
    default: return c;
    }
}

char32_t fold_case(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) ||
        (c >= 0x0410 && c <= 0x042F))
        return c + 0x20;
    if (c == 0x0401) return 0x0451;  // Ё
    return c;
}

// One character of the text: its code point and its length in bytes, or no
// character (kNoCharacter) for bytes that are none.
struct Decoded {
    char32_t c;
    std::size_t length;
    unsigned code;  // CP932: the character's code
};

Decoded decode(std::string_view text, std::size_t i, Encoding encoding) {
    if (encoding == Encoding::Utf8) {
        const std::size_t length = utf8::char_length(text, i);
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (length == 1) return {b0 < 0x80 ? b0 : cp932::kNoCharacter, 1, 0};
        char32_t c = b0 & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        return {c, length, 0};
    }
    const std::size_t length = sjis::char_length(text, i);
    unsigned code = static_cast<unsigned char>(text[i]);
    if (length == 2) code = code << 8 | static_cast<unsigned char>(text[i + 1]);
    return {cp932::character_of(code), length, code};
}

void append_utf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void append_code(unsigned code, std::string& out) {
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
}

}  // namespace

char32_t fold_character(char32_t c, const Folding& folding) {
    if (folding.ignoreWidth) c = fold_width(c);
    if (folding.ignoreCase) c = fold_case(c);
    return c;
}

void append_folded(std::string_view text, Encoding encoding, const Folding& folding, std::string& out) {
    out.reserve(out.size() + text.size() + text.size() / 2);
    const bool cp932 = encoding == Encoding::Cp932;
    for (std::size_t i = 0; i < text.size();) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {  // ASCII, the most of most lines
            out += folding.ignoreCase && b0 >= 'A' && b0 <= 'Z' ? static_cast<char>(b0 + 0x20) : static_cast<char>(b0);
            ++i;
            continue;
        }
        Decoded d = decode(text, i, encoding);
        if (d.c == cp932::kNoCharacter) {  // no character: its bytes as they are
            out.append(text.substr(i, d.length));
            i += d.length;
            continue;
        }
        char32_t c = fold_character(d.c, folding);
        std::size_t length = d.length;
        // A half-width kana and the mark after it are one character when they make one.
        if (folding.ignoreWidth && d.c >= 0xFF66 && d.c <= 0xFF9D && i + length < text.size()) {
            const Decoded mark = decode(text, i + length, encoding);
            if (mark.c == kVoicedMark || mark.c == kSemiVoicedMark) {
                if (const char32_t joined = with_mark(c, mark.c)) {
                    c = joined;
                    length += mark.length;
                }
            }
        }
        if (!cp932) {
            if (c == d.c && length == d.length) out.append(text.substr(i, length));
            else append_utf8(c, out);
        } else if (c == d.c && length == d.length) {
            append_code(cp932::lowest_code_like(d.code), out);
        } else if (const std::optional<unsigned> code = cp932::code_of(c)) {
            append_code(cp932::lowest_code_like(*code), out);
        } else {
            out.append(text.substr(i, length));  // nothing to write it as: kept as it was
        }
        i += length;
    }
}

}  // namespace tovrik
