// Telling a file's encoding from its first non-ASCII bytes, cutting UTF-8 into characters on
// the bytes, and converting conditions between CP932 and UTF-8.

#include <gtest/gtest.h>

#include <string>

#include "extract/text/text_conversion.h"
#include "extract/text/text_encoding.h"

namespace tovrik {
namespace {

const std::string kTokyoCp932 = "\x93\x8C\x8B\x9E";  // 東京
const std::string kTokyoUtf8 = "東京";

std::string hex(std::string_view bytes) {
    std::string out;
    for (unsigned char b : bytes) out += "0123456789ABCDEF"[b >> 4], out += "0123456789ABCDEF"[b & 15];
    return out;
}

TEST(TextEncoding, DetectedFromTheFirstNonAsciiBytes) {
    struct Case {
        const char* what;
        std::string start;
        bool whole;
        Encoding encoding;
        bool mark;
    };
    const std::string ascii(kEncodingSampleBytes, 'a');
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" "a,b\r\n", true, Encoding::Utf8, true},
        {"byte-order mark before CP932 bytes", "\xEF\xBB\xBF" + kTokyoCp932, true, Encoding::Utf8, true},
        {"UTF-8 Japanese", "id," + kTokyoUtf8 + "\r\n", true, Encoding::Utf8, false},
        {"CP932 Japanese", "id," + kTokyoCp932 + "\r\n", true, Encoding::Cp932, false},
        {"ASCII only", "id,name\r\n1,2\r\n", true, Encoding::Cp932, false},
        {"empty", "", true, Encoding::Cp932, false},
        {"UTF-8, then one CP932 byte", kTokyoUtf8 + "\x83", true, Encoding::Cp932, false},
        {"64 KiB of ASCII that go on tell nothing", ascii, false, Encoding::Cp932, false},
        // The sample begins at the first non-ASCII byte, wherever it stands.
        {"64 KiB of ASCII, then UTF-8", ascii + kTokyoUtf8, true, Encoding::Utf8, false},
        {"64 KiB of ASCII, then CP932", ascii + kTokyoCp932, true, Encoding::Cp932, false},
        {"ASCII, then UTF-8 for 64 KiB, then CP932", "a" + kTokyoUtf8 + ascii + kTokyoCp932, true, Encoding::Utf8,
         false},
        {"a first character cut off by the end of a partial start", "a\xE6\x9D", false, Encoding::Utf8, false},
        {"UTF-8 character cut off by the end of a partial start", "a" + kTokyoUtf8.substr(0, 4), false,
         Encoding::Utf8, false},
        {"the same at the end of the whole file", "a" + kTokyoUtf8.substr(0, 4), true, Encoding::Cp932, false},
        {"overlong form", "a\xC0\xAF", true, Encoding::Cp932, false},
        {"surrogate", "a\xED\xA0\x80", true, Encoding::Cp932, false},
        {"four bytes", "\xF0\xA0\xAE\xB7", true, Encoding::Utf8, false},  // 𠮷
        // A partial start cut off after the first bytes of a character whose
        // lead byte narrows the byte after it (𠮷 is F0 A0 AE B7, ぁ E3 81 81).
        {"cut off after F0", kTokyoUtf8 + "\xF0", false, Encoding::Utf8, false},
        {"cut off after F0 A0", kTokyoUtf8 + "\xF0\xA0", false, Encoding::Utf8, false},
        {"cut off after E0", kTokyoUtf8 + "\xE0", false, Encoding::Utf8, false},
        {"cut off after F4 8F", kTokyoUtf8 + "\xF4\x8F", false, Encoding::Utf8, false},
        {"cut off after an overlong E0 80", kTokyoUtf8 + "\xE0\x80", false, Encoding::Cp932, false},
        {"cut off after F4 90, above U+10FFFF", kTokyoUtf8 + "\xF4\x90", false, Encoding::Cp932, false},
        {"cut off after a surrogate's ED A0", kTokyoUtf8 + "\xED\xA0", false, Encoding::Cp932, false},
    };
    for (const Case& c : cases) {
        DetectedEncoding detected = detect_encoding(c.start, c.whole);
        EXPECT_EQ(detected.encoding, c.encoding) << c.what;
        EXPECT_EQ(detected.byteOrderMark, c.mark) << c.what;
    }
}

TEST(TextEncoding, Utf8CharactersOnTheBytes) {
    // 東 (3 bytes), an invalid continuation byte, 𠮷 (4 bytes), a lead byte without its continuation, "A".
    const std::string text = "\xE6\x9D\xB1" "\x80" "\xF0\xA0\xAE\xB7" "\xE6" "A";
    const std::size_t lengths[] = {3, 0, 0, 1, 4, 0, 0, 0, 1, 1};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool boundary = lengths[i] != 0;
        EXPECT_EQ(utf8::is_boundary(text, i), boundary) << "at byte " << i;
        if (boundary) {
            EXPECT_EQ(utf8::char_length(text, i), lengths[i]) << "at byte " << i;
        }
    }
    EXPECT_TRUE(utf8::is_boundary(text, text.size()));
    EXPECT_EQ(find_char(Encoding::Utf8, "\xE3\x83\x9D|x", '|'), 3u);   // ポ then "|"
    EXPECT_EQ(find_char(Encoding::Cp932, "\x83\x7C|x", '|'), 2u);      // ポ's second byte is no "|"
}

TEST(TextConversion, BetweenCp932AndUtf8) {
    EXPECT_EQ(convert_text(kTokyoCp932, Encoding::Cp932, Encoding::Utf8), kTokyoUtf8);
    EXPECT_EQ(convert_text(kTokyoUtf8, Encoding::Utf8, Encoding::Cp932), kTokyoCp932);
    EXPECT_EQ(convert_text("\x83\x7C", Encoding::Cp932, Encoding::Utf8), "ポ");
    EXPECT_EQ(convert_text("\x87\x40", Encoding::Cp932, Encoding::Utf8), "①");  // an NEC special character
    EXPECT_EQ(convert_text("a,b", Encoding::Utf8, Encoding::Cp932), "a,b");
    // Characters CP932 lacks, and bytes that are no character in the source.
    EXPECT_EQ(convert_text("𠮷野家", Encoding::Utf8, Encoding::Cp932), std::nullopt);
    EXPECT_EQ(convert_text("한국", Encoding::Utf8, Encoding::Cp932), std::nullopt);
    EXPECT_EQ(convert_text("\x83", Encoding::Cp932, Encoding::Utf8), std::nullopt);
    EXPECT_EQ(convert_text("\xE6\x9D", Encoding::Utf8, Encoding::Cp932), std::nullopt);
}

// One table on every system (the Linux and the Windows leg expect the same
// bytes): the characters other systems write for CP932's meet their codes,
// the codes of a character with several are written as one of them, and
// 0x80, 0xA0 and 0xFD-0xFF stand for no character.
TEST(TextConversion, OneTableOnEverySystem) {
    struct Case {
        const char* utf8;
        std::string cp932;
    };
    const Case toCp932[] = {
        {"〜", "\x81\x60"}, {"～", "\x81\x60"}, {"−", "\x81\x7C"}, {"－", "\x81\x7C"}, {"—", "\x81\x5C"},
        {"―", "\x81\x5C"}, {"‖", "\x81\x61"}, {"∥", "\x81\x61"}, {"¢", "\x81\x91"}, {"£", "\x81\x92"},
        {"¬", "\x81\xCA"}, {"￢", "\x81\xCA"}, {"¥", "\x5C"}, {"‾", "\x7E"}, {"\\~", "\x5C\x7E"},
        {"﨑", "\xFA\xB1"}, {"髙", "\xFB\xFC"}, {"∵", "\x81\xE6"}, {"≒", "\x81\xE0"}, {"Ⅰ", "\x87\x54"},
        {"ⅰ", "\xFA\x40"}, {"\xEE\x80\x80", "\xF0\x40"},  // U+E000, the first user-defined code
    };
    for (const Case& c : toCp932) EXPECT_EQ(convert_text(c.utf8, Encoding::Utf8, Encoding::Cp932), c.cp932) << c.utf8;
    const Case toUtf8[] = {
        {"～", "\x81\x60"}, {"－", "\x81\x7C"}, {"―", "\x81\x5C"}, {"∥", "\x81\x61"}, {"￠", "\x81\x91"},
        {"\\", "\x5C"}, {"﨑", "\xED\x95"}, {"﨑", "\xFA\xB1"}, {"∵", "\x87\x9A"}, {"∵", "\xFA\x5B"},
        {"￢", "\xEE\xF9"}, {"ｱ", "\xB1"}, {"\xEE\x9D\x97", "\xF9\xFC"},
    };
    for (const Case& c : toUtf8) EXPECT_EQ(convert_text(c.cp932, Encoding::Cp932, Encoding::Utf8), c.utf8) << c.utf8;
    for (std::string none : {"\x80", "\xA0", "\xFD", "\xFE", "\xFF", "\x85\x40", "\xEB\x40"})
        EXPECT_EQ(convert_text(none, Encoding::Cp932, Encoding::Utf8), std::nullopt) << hex(none);
    // U+0080, U+00A0, U+F8F0 (what Windows gives for 0x80 and 0xA0), a tag character glibc drops
    for (std::string none : {"\xC2\x80", "\xC2\xA0", "\xEF\xA3\xB0", "\xF3\xA0\x80\x81"})
        EXPECT_EQ(convert_text(none, Encoding::Utf8, Encoding::Cp932), std::nullopt) << hex(none);
    EXPECT_EQ(decode_for_display("a\x80\xFD", Encoding::Cp932), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tovrik

namespace tovrik {
namespace {

// Text shown to the user: one rule for names and paths everywhere.
TEST(TextConversion, ForDisplay) {
    // (A lone lead byte: Windows' own CP932 table gives 0x80 and 0xFD characters of their own.)
    EXPECT_EQ(decode_for_display("ok,x,\x82", Encoding::Cp932), "ok,x,\xEF\xBF\xBD");
    EXPECT_EQ(decode_for_display("\x93\x8C\x8B\x9E", Encoding::Cp932), "東京");
    EXPECT_EQ(decode_for_display("東\xE6" "A", Encoding::Utf8), "東\xEF\xBF\xBD" "A");
    EXPECT_EQ(display_name("注文.csv"), "注文.csv");
    EXPECT_EQ(display_name("\x92\x8D\x95\xB6.csv"), "注文.csv");  // a name from Windows, in CP932
    EXPECT_EQ(display_path("/データ/\x8F\xF0\x8C\x8F\x83\x7C.lst"), "/データ/条件ポ.lst");
    EXPECT_EQ(display_path("C:\\\x92\x8D\x95\xB6\\a.csv", '\\'), "C:\\注文\\a.csv");
}

}  // namespace
}  // namespace tovrik
