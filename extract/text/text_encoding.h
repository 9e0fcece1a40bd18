#pragma once
// The two encodings files come in: CP932 (Shift JIS, the default) and UTF-8.
// Characters are cut on the bytes in either, nothing is decoded: in UTF-8 a
// valid sequence is one character and every other byte is one of its own.
// Which encoding a file is in is told from its first non-ASCII bytes.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "extract/text/sjis.h"

namespace tovrik {

enum class Encoding { Cp932, Utf8 };

// A UTF-8 byte-order mark: not part of the first line's text.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Bytes looked at to tell a file's encoding, from its first non-ASCII byte on.
// The fuzz build makes it small, so that its short inputs reach past it.
#ifdef TOVRIK_ENCODING_SAMPLE_BYTES
inline constexpr std::size_t kEncodingSampleBytes = TOVRIK_ENCODING_SAMPLE_BYTES;
#else
inline constexpr std::size_t kEncodingSampleBytes = std::size_t{64} << 10;
#endif

// Bytes of a stream (a pipe) held at most to find its first non-ASCII byte:
// a stream is read once, so what is looked at stays in memory.
#ifdef TOVRIK_ENCODING_HOLD_BYTES
inline constexpr std::size_t kEncodingHoldBytes = TOVRIK_ENCODING_HOLD_BYTES;
#else
inline constexpr std::size_t kEncodingHoldBytes = std::size_t{4} << 20;
#endif

struct DetectedEncoding {
    Encoding encoding = Encoding::Cp932;
    bool byteOrderMark = false;  // the file starts with kUtf8Bom
    // false: the bytes looked at were ASCII and did not reach the file's end,
    // so they tell nothing (encoding is then CP932).
    bool told = true;
};

// A file's encoding. A file that starts with a byte-order mark is UTF-8.
// Otherwise every byte before its first non-ASCII one reads the same in both
// encodings, and the kEncodingSampleBytes bytes from that one on tell: UTF-8
// when they are valid UTF-8 (a character cut off by the sample's end counts
// as valid when its bytes so far can begin one), else CP932. A file of ASCII
// alone is CP932.
//
// bytes: the file from its start (fromStart), or from a byte before which all
// are ASCII; they reach kEncodingSampleBytes past their first non-ASCII byte,
// or the file's end (whole).
DetectedEncoding detect_encoding(std::string_view bytes, bool whole, bool fromStart = true);

// Whether a file's first bytes are a UTF-16 byte-order mark (FF FE or FE FF):
// such a file is refused, as its bytes read as CP932 or UTF-8 are no text.
inline bool starts_with_utf16_mark(std::string_view start) {
    return start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF");
}

// Offset of the first byte of 0x80 or above, or npos.
std::size_t first_non_ascii(std::string_view bytes);

const char* encoding_name(Encoding encoding);  // "CP932", "UTF-8"

namespace utf8 {

// Length in bytes (1 to 4) of the character that starts at text[i]: a valid
// sequence (no overlong forms, no surrogates, nothing above U+10FFFF), or 1.
std::size_t char_length(std::string_view text, std::size_t i);

// Whether a character starts at byte i of text (i == text.size() counts): a
// byte is inside a character only when a valid sequence that began at most
// three bytes before covers it.
inline bool is_boundary(std::string_view text, std::size_t i) {
    if (i == 0 || i >= text.size()) return true;
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return true;
    for (std::size_t back = 1; back <= 3 && back <= i; ++back) {
        const auto b = static_cast<unsigned char>(text[i - back]);
        if ((b & 0xC0) != 0x80) return char_length(text, i - back) <= back;
    }
    return true;
}

}  // namespace utf8

// Length of the character at text[i] in the given encoding.
inline std::size_t char_length(Encoding encoding, std::string_view text, std::size_t i) {
    return encoding == Encoding::Utf8 ? utf8::char_length(text, i) : sjis::char_length(text, i);
}

// Byte offset of the first character c (a single-byte character such as "|")
// at or after byte `from`, which must be a boundary; npos if none.
std::size_t find_char(Encoding encoding, std::string_view text, char c, std::size_t from = 0);

// is_boundary for many positions of one text in either encoding, in time
// linear in the text's length however the positions fall.
class CharBoundaries {
public:
    explicit CharBoundaries(Encoding encoding = Encoding::Cp932) : encoding_(encoding) {}
    void reset(std::string_view text) {
        text_ = text;
        sjis_.reset(text);
    }
    bool is_boundary(std::size_t i) {
        return encoding_ == Encoding::Utf8 ? utf8::is_boundary(text_, i) : sjis_.is_boundary(i);
    }
    Encoding encoding() const { return encoding_; }

private:
    Encoding encoding_;
    std::string_view text_;
    sjis::BoundaryFinder sjis_;
};

}  // namespace tovrik
