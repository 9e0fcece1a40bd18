/*
 * Converts text between CP932 and UTF-8 through the cp932 table, character by character, and
 * builds display strings on top of that. decode_for_display tries a whole conversion first and
 * falls back to one character at a time. display_name picks CP932 or UTF-8 for each name, and
 * display_path applies it to each name between separators.
 */
#include "extract/text/text_conversion.h"

#include "extract/text/cp932.h"

namespace tovrik {

namespace {

// The character of a valid UTF-8 sequence of `length` bytes at p.
char32_t utf8_character(const unsigned char* p, std::size_t length) {
    if (length == 1) return p[0];
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For C3 A9 that gives 0x03, then 0x03 << 6 | 0x29 = U+00E9.
    char32_t c = p[0] & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = c << 6 | (p[k] & 0x3F);
    return c;
}

// Writes one to three bytes, so it takes code points below U+10000.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// The program's own table on every system: glibc and the Windows code page
// disagree on a few characters (〜, −, 0x80, ...), and the same files must
// give the same output everywhere.
std::optional<std::string> convert_text(std::string_view text, Encoding from, Encoding to) {
    if (from == to || text.empty()) return std::string(text);
    std::string out;
    // A two-byte CP932 character becomes three UTF-8 bytes, hence the size plus half. This is only
    // a starting capacity.
    out.reserve(from == Encoding::Cp932 ? text.size() + text.size() / 2 : text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = char_length(from, text, i);
        if (from == Encoding::Cp932) {
            // The lead byte is the high half, so 82 A0 gives code 0x82A0.
            const unsigned code = length == 1 ? bytes[i] : unsigned{bytes[i]} << 8 | bytes[i + 1];
            const char32_t c = cp932::character_of(code);
            if (c == cp932::kNoCharacter) return std::nullopt;
            append_utf8(out, c);
        } else {
            // utf8::char_length gives 1 for a byte of 0x80 or above that starts no valid sequence.
            if (length == 1 && bytes[i] >= 0x80) return std::nullopt;  // no character
            const std::optional<unsigned> code = cp932::code_of(utf8_character(bytes + i, length));
            if (!code) return std::nullopt;
            // Codes of 0x100 and above are two-byte characters; the lead byte is written first.
            if (*code >= 0x100) out += static_cast<char>(*code >> 8);
            out += static_cast<char>(*code & 0xFF);
        }
        i += length;
    }
    return out;
}

std::string decode_for_display(std::string_view bytes, Encoding encoding) {
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
    std::string shown;
    // UTF-8 needs no conversion: valid sequences are copied and each stray byte becomes U+FFFD.
    if (encoding == Encoding::Utf8) {
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t length = utf8::char_length(bytes, i);
            if (length == 1 && static_cast<unsigned char>(bytes[i]) >= 0x80) shown += kReplacement;
            else shown += bytes.substr(i, length);
            i += length;
        }
        return shown;
    }
    if (std::optional<std::string> whole = convert_text(bytes, encoding, Encoding::Utf8)) return *whole;
    // The whole conversion failed, so each character is converted alone. One bad character costs
    // only its own bytes.
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = char_length(encoding, bytes, i);
        std::optional<std::string> decoded = convert_text(bytes.substr(i, length), encoding, Encoding::Utf8);
        if (decoded) shown += *decoded;
        else shown += kReplacement;
        i += length;
    }
    return shown;
}

std::string display_name(std::string_view name) {
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = utf8::char_length(name, i);
        // A single byte that is not valid UTF-8 makes the whole name be read as CP932.
        if (length == 1 && static_cast<unsigned char>(name[i]) >= 0x80) return decode_for_display(name, Encoding::Cp932);
        i += length;
    }
    return std::string(name);
}

std::string display_path(std::string_view path, char separator) {
    std::string shown;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(separator, start);
        // When no separator is left, npos passes straight to substr and takes the rest of the
        // path.
        shown += display_name(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return shown;
        shown += separator;
        start = end + 1;
    }
}

}  // namespace tovrik
