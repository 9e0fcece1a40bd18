#include "extract/text/text_encoding.h"

#include <cstdint>
#include <cstring>

namespace tovrik {

namespace utf8 {

std::size_t char_length(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const auto continues = [&](std::size_t k, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return i + k < text.size() && at(k) >= low && at(k) <= high;
    };
    const unsigned char b = at(0);
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return continues(1) ? 2 : 1;
    if (b >= 0xE0 && b <= 0xEF) {
        const unsigned char low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
        return continues(1, low, high) && continues(2) ? 3 : 1;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const unsigned char low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
        return continues(1, low, high) && continues(2) && continues(3) ? 4 : 1;
    }
    return 1;
}

}  // namespace utf8

std::size_t first_non_ascii(std::string_view bytes) {
    std::size_t i = 0;
    // 32 bytes at a time: a long ASCII stretch is what this mostly looks through.
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    for (; i + 32 <= bytes.size(); i += 32) {
        std::uint64_t w[4];
        std::memcpy(w, bytes.data() + i, sizeof w);
        if (((w[0] | w[1] | w[2] | w[3]) & kHigh) != 0) break;
    }
    for (; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return i;
    return std::string_view::npos;
}

DetectedEncoding detect_encoding(std::string_view bytes, bool whole, bool fromStart) {
    if (fromStart && bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) return {Encoding::Utf8, true};
    const std::size_t first = first_non_ascii(bytes);
    if (first == std::string_view::npos) return {Encoding::Cp932, false, whole};
    const std::string_view sample = bytes.substr(first, kEncodingSampleBytes);
    const bool endsFile = whole && bytes.size() - first <= kEncodingSampleBytes;
    for (std::size_t i = 0; i < sample.size();) {
        const auto b = static_cast<unsigned char>(sample[i]);
        const std::size_t length = b < 0x80 ? 1 : utf8::char_length(sample, i);
        if (b < 0x80 || length > 1) {
            i += length;
            continue;
        }
        // Invalid, unless a character that goes on beyond the sample. The
        // bytes there are valid when the lowest bytes that may follow them
        // complete a character (0xE0 and 0xF0 rule out the lowest
        // continuation bytes: overlong forms).
        const std::size_t expected = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        if (endsFile || expected == 0 || i + expected <= sample.size()) return {Encoding::Cp932, false};
        std::string completed(sample.substr(i));
        while (completed.size() < expected)
            completed += completed.size() > 1 ? '\x80' : b == 0xE0 ? '\xA0' : b == 0xF0 ? '\x90' : '\x80';
        return {utf8::char_length(completed, 0) == expected ? Encoding::Utf8 : Encoding::Cp932, false};
    }
    // Valid, and it starts with a non-ASCII byte: it holds a multi-byte character.
    return {Encoding::Utf8, false};
}

const char* encoding_name(Encoding encoding) { return encoding == Encoding::Utf8 ? "UTF-8" : "CP932"; }

std::size_t find_char(Encoding encoding, std::string_view text, char c, std::size_t from) {
    if (from >= text.size()) return std::string_view::npos;
    const void* hit = std::memchr(text.data() + from, c, text.size() - from);
    if (!hit) return std::string_view::npos;  // no such byte, no such character (a row of one condition)
    // An ASCII byte is never part of a UTF-8 sequence; in CP932 it may be a
    // trail byte, told apart by walking the characters.
    if (encoding == Encoding::Cp932) return sjis::find_char(text, c, from);
    return static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
}

}  // namespace tovrik
