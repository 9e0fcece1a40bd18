#include "cli/terminal_text.h"

namespace tovrik::cli {

namespace {

void append_hex(std::string& text, const char* prefix, unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    text += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string show_controls(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20 || byte == 0x7F) {
            append_hex(text, "\\x", byte, 2);
        } else if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            append_hex(text, "\\u", static_cast<unsigned char>(utf8[++i]), 4);  // U+0080 to U+009F
        } else {
            text += utf8[i];
        }
    }
    return text;
}

}  // namespace tovrik::cli
