/*
 * Tells UTF-8 bytes from CP932 ones and measures UTF-8 characters. detect_encoding walks the
 * sample with utf8::char_length. The first byte that starts no valid sequence decides CP932,
 * unless it begins a character cut off by the sample's end. find_char hands CP932 to the sjis
 * scanner and searches UTF-8 bytes directly.
 */
#include "extract/text_encoding.h"

#include <cstring>

namespace tovrik {

namespace utf8 {

std::size_t char_length(std::string_view text, std::size_t i) {
    // at(0) reads text[i] unchecked: callers pass i below text.size().
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const auto continues = [&](std::size_t k, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return i + k < text.size() && at(k) >= low && at(k) <= high;
    };
    const unsigned char b = at(0);
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return continues(1) ? 2 : 1;
    if (b >= 0xE0 && b <= 0xEF) {
        // After E0 the next byte must be A0 or more, ruling out overlong forms; after ED it must
        // be at most 9F, ruling out surrogates.
        const unsigned char low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
        return continues(1, low, high) && continues(2) ? 3 : 1;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // After F0 the next byte must be 90 or more, ruling out overlong forms; after F4 it must
        // be at most 8F, so nothing passes U+10FFFF.
        const unsigned char low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
        return continues(1, low, high) && continues(2) && continues(3) ? 4 : 1;
    }
    return 1;
}

}  // namespace utf8

DetectedEncoding detect_encoding(std::string_view start, bool whole) {
    if (start.substr(0, kUtf8Bom.size()) == kUtf8Bom) return {Encoding::Utf8, true};
    bool multiByte = false;
    for (std::size_t i = 0; i < start.size();) {
        const auto b = static_cast<unsigned char>(start[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = utf8::char_length(start, i);
        if (length == 1) {
            // Invalid, unless a character that goes on beyond a partial start.
            // The bytes there are valid when the lowest bytes that may follow
            // them complete a character (0xE0 and 0xF0 rule out the lowest
            // continuation bytes: overlong forms).
            const std::size_t expected = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
            bool cutOff = false;
            // Example: a sample ending in E3 81 is padded to E3 81 80, which is valid, so the loop
            // stops and the bytes before decide. F5 is padded to F5 80 80 80, still invalid, so
            // the result is CP932.
            if (!whole && expected > 0 && i + expected > start.size()) {
                std::string completed(start.substr(i));
                while (completed.size() < expected)
                    completed += completed.size() > 1 ? '\x80' : b == 0xE0 ? '\xA0' : b == 0xF0 ? '\x90' : '\x80';
                cutOff = utf8::char_length(completed, 0) == expected;
            }
            if (!cutOff) return {Encoding::Cp932, false};
            break;
        }
        multiByte = true;
        i += length;
    }
    // A sample whose only non-ASCII bytes are a cut-off start comes out CP932, because multiByte
    // is still false.
    return {multiByte ? Encoding::Utf8 : Encoding::Cp932, false};
}

const char* encoding_name(Encoding encoding) { return encoding == Encoding::Utf8 ? "UTF-8" : "CP932"; }

std::size_t find_char(Encoding encoding, std::string_view text, char c, std::size_t from) {
    if (encoding == Encoding::Cp932) return sjis::find_char(text, c, from);
    // An ASCII byte is never part of a UTF-8 sequence.
    if (from >= text.size()) return std::string_view::npos;
    const void* hit = std::memchr(text.data() + from, c, text.size() - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
}

}  // namespace tovrik
