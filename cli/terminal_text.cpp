#include "cli/terminal_text.h"

namespace tovrik::cli {

namespace {

void append_hex(std::string& text, const char* prefix, unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    text += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
}

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The character that the UTF-8 sequence at text[i] stands for when it is one
// of the bidirectional controls, which reorder what a terminal shows around
// them; 0 otherwise. sequenceSize gets its length.
unsigned bidi_control_at(std::string_view text, std::size_t i, std::size_t& sequenceSize) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const std::size_t left = text.size() - i;
    if (byte(0) == 0xD8 && left >= 2 && byte(1) == 0x9C) {
        sequenceSize = 2;
        return 0x061C;  // ARABIC LETTER MARK
    }
    if (byte(0) != 0xE2 || left < 3 || !continuation(byte(1)) || !continuation(byte(2))) return 0;
    const unsigned code = 0x2000u | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    const bool control = code == 0x200E || code == 0x200F ||  // LEFT-TO-RIGHT and RIGHT-TO-LEFT MARK
                         (code >= 0x202A && code <= 0x202E) ||  // embeddings, overrides, their end
                         (code >= 0x2066 && code <= 0x2069);    // isolates, their end
    if (!control) return 0;
    sequenceSize = 3;
    return code;
}

}  // namespace

std::string show_controls(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        std::size_t sequenceSize = 0;
        if (byte < 0x20 || byte == 0x7F) {
            append_hex(text, "\\x", byte, 2);
        } else if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            append_hex(text, "\\u", static_cast<unsigned char>(utf8[++i]), 4);  // U+0080 to U+009F
        } else if (const unsigned bidi = bidi_control_at(utf8, i, sequenceSize)) {
            append_hex(text, "\\u", bidi, 4);
            i += sequenceSize - 1;
        } else {
            text += utf8[i];
        }
    }
    return text;
}

}  // namespace tovrik::cli
