// Folding for the find options: the pairs each option makes one, in both
// encodings, and the bytes that are no character kept as they are.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "extract/text/folding.h"
#include "extract/text/sjis.h"
#include "extract/text/text_conversion.h"
#include "extract/text/utf16.h"

namespace tovrik {
namespace {

constexpr Folding kCase{.ignoreCase = true}, kWidth{.ignoreWidth = true}, kBoth{true, true};

TEST(Folding, PairsEachOptionMakesOne) {
    const struct {
        const char* text;
        Folding folding;
        const char* expected;
    } cases[] = {
        {"ABC xyz", kCase, "abc xyz"},
        {"ＡＢＣａ１", kCase, "ａｂｃａ１"},
        {"ＡＢＣａ１", kWidth, "ABCa1"},
        {"ＡＢＣａ１", kBoth, "abca1"},
        {"ΑΩσ ЖЁя", kCase, "αωσ жёя"},
        {"ΑΩ", kWidth, "ΑΩ"},
        {"！～　＂", kWidth, "!~ \""},
        {"ｶﾌﾞｼｷｶﾞｲｼｬ", kWidth, "カブシキガイシャ"},
        {"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ ﾊﾞｳﾞﾂﾞ", kWidth, "パピプペポ バヴヅ"},
        {"ｱﾞﾂﾟｯﾞﾞ", kWidth, "ア゛ツ゜ッ゛゛"},  // marks that make no pair
        {"｡｢｣､･ｰ", kWidth, "。「」、・ー"},
        {"¢£¬¯¦¥₩", kWidth, "￠￡￢￣￤￥￦"},
        {"ｶﾞ", kCase, "ｶﾞ"},
        {"ＡＢＣ", Folding{}, "ＡＢＣ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(folded(c.text, Encoding::Utf8, c.folding), c.expected);
        // The same in CP932, where the text has a spelling there.
        const auto text = convert_text(c.text, Encoding::Utf8, Encoding::Cp932);
        const auto expected = convert_text(c.expected, Encoding::Utf8, Encoding::Cp932);
        if (text && expected) {
            EXPECT_EQ(folded(*text, Encoding::Cp932, c.folding), *expected);
        }
    }
}

TEST(Folding, CodesOfOneCharacterAndBytesThatAreNone) {
    // 﨑 as ED95 and as FAB1, ∵ as 81E6, 879A and FA5B: one folded character each.
    EXPECT_EQ(folded("\xED\x95", Encoding::Cp932, kCase), folded("\xFA\xB1", Encoding::Cp932, kCase));
    EXPECT_EQ(folded("\x87\x9A", Encoding::Cp932, kWidth), folded("\xFA\x5B", Encoding::Cp932, kWidth));
    // A lone lead byte, bytes of no character, and cut or invalid UTF-8 stay
    // as they are, and the folded characters after them do not join them.
    EXPECT_EQ(folded("\x81 A\xFD\x80\xA0", Encoding::Cp932, kBoth), "\x81 a\xFD\x80\xA0");
    EXPECT_EQ(folded("\xE3\x80" "Ａ\xFF" "B", Encoding::Utf8, kBoth), "\xE3\x80" "a\xFF" "b");
    // Line ends are kept: a folded block has the lines of the block.
    EXPECT_EQ(folded("Ａ\r\nｶﾞ\n\r", Encoding::Utf8, kBoth), "a\r\nガ\n\r");
}

// Long texts are folded 64 bytes at a time where no character of them
// folds but for capitals; short pieces one character after another. Both
// must give the same: a text cut at its spaces (no character holds 0x20,
// none joins over it) folds as its pieces do. Each encoding with pieces of
// characters that fold (and bytes of every kind), and of characters that
// never fold, so that whole chunks are folded at once; with each set of
// instructions.
TEST(Folding, LongTextFoldsAsItsShortPiecesDo) {
    const auto bytes_of = [](std::string_view bytes) {
        std::vector<std::string> tokens;
        for (const char b : bytes) tokens.emplace_back(1, b);
        return tokens;
    };
    std::vector<std::string> cp932Stormy = bytes_of("aZ09-\x82\x82\x82\x83\x83\x81\x84\x87\x88\x9F\xE0\xEE\xFA\xFC\xFD\x80"
                                                   "\xA0\xB6\xCA\xDE\xDF\xA1\x40\x4F\x60\x7E\x9A\xA0\xF9");
    cp932Stormy.push_back("\xB6\xDE");  // a voiced pair
    const struct {
        Encoding encoding;
        std::vector<std::string> stormy, calm;
    } cases[] = {
        {Encoding::Cp932, cp932Stormy, bytes_of("az09Z\x88\x9F\xE0\x82\xA0\x83\x40\x5C\x7C\x41")},
        {Encoding::Utf8,
         {"A", "Z", "Ａ", "ｚ", "Σ", "Ё", "ｶ", "ﾞ", "ﾟ", "¢", "₩", "　", "！", "￦", "\xFF"},
         {"a", "0", "漢", "か", "カ", "、", "。", "「", "Ω", "\xE3\x80", "\xBF", "\xEF\xBC", "\xF0\x9F\x98\x80"}},
    };
    std::mt19937 random(7);
    for (const auto& c : cases)
    for (const ChunkLanes lanes : {ChunkLanes::Avx2, ChunkLanes::Ssse3, ChunkLanes::None})
    for (const Folding& folding : {kCase, kWidth, kBoth}) {
        limit_fold_lanes(lanes);
        for (int round = 0; round < 300; ++round) {
            // Half the rounds stormy, half calm with a character that folds now and then.
            const std::size_t stormyOneIn = round % 2 == 0 ? 2 : 24;
            std::string text, pieces;
            while (text.size() < 1000) {
                std::string piece;
                const std::size_t length = random() % 40;
                for (std::size_t k = 0; k < length; ++k)
                    piece += random() % stormyOneIn == 0 ? c.stormy[random() % c.stormy.size()]
                                                        : c.calm[random() % c.calm.size()];
                text += piece + ' ';
                pieces += folded(piece, c.encoding, folding) + ' ';
            }
            SCOPED_TRACE(round);
            SCOPED_TRACE(static_cast<int>(lanes));
            SCOPED_TRACE(encoding_name(c.encoding));
            EXPECT_EQ(folded(text, c.encoding, folding), pieces);
        }
    }
    limit_fold_lanes(ChunkLanes::Avx2);
}

// The fold of a text's start made as far as asked (for a look at one place
// of a block) reads as the fold of the whole text from there does, and tells
// where each of its characters ends in the text: from every byte of random
// text, for short and long asks, ASCII words among other characters.
TEST(Folding, PrefixReadsAsTheFoldOfTheRest) {
    const struct {
        Encoding encoding;
        std::vector<std::string> tokens;
    } cases[] = {
        {Encoding::Cp932,
         {"a", "Z", "0", "CUS-0012", "ABCDEFGHIJKLMNOPQ", "\x82\x60", "\x82\x81", "\x88\x9F", "\xB6", "\xDE", "\xDF", "\xCA",
          "\x81\x40", "\xED\x95", "\xFA\xB1", "\x81", "\xFD"}},
        {Encoding::Utf8,
         {"a", "Z", "0", "CUS-0012", "ABCDEFGHIJKLMNOPQ", "Ａ", "ｚ", "Σ", "ｶ", "ﾞ", "ﾟ", "¢", "　", "漢", "カ", "\xFF", "\xEF\xBC"}},
    };
    std::mt19937 random(11);
    for (const auto& c : cases)
    for (const Folding& folding : {kCase, kWidth, kBoth}) {
        FoldedPrefix prefix(c.encoding, folding);
        for (int round = 0; round < 60; ++round) {
            std::string text;
            while (text.size() < 60) text += c.tokens[random() % c.tokens.size()];
            for (std::size_t at = 0; at < text.size(); ++at) {
                const std::string_view rest = std::string_view(text).substr(at);
                std::vector<FoldShift> shifts;
                std::string whole;
                append_folded(rest, c.encoding, folding, whole, &shifts);
                for (const std::size_t bytes : {1, 7, 16, 17, 40}) {
                    SCOPED_TRACE(encoding_name(c.encoding) + std::string(" round ") + std::to_string(round) + " at " +
                                 std::to_string(at) + " asking " + std::to_string(bytes));
                    const std::string made(prefix.at_least(rest, bytes));
                    ASSERT_GE(made.size(), std::min(bytes, whole.size()));
                    ASSERT_EQ(whole.substr(0, made.size()), made);
                    for (std::size_t end = 0; end < made.size();) {
                        end += char_length(c.encoding, made, end);
                        if (end <= made.size()) { ASSERT_EQ(prefix.original_length(end), original_offset(shifts, end)); }
                    }
                }
            }
        }
    }
}

// Whatever folds to a character is among the spellings of that character:
// every code point, every CP932 code, and half-width kana with either mark.
// A block is searched unfolded only where every condition's characters are
// their own only spellings, which these tell.
TEST(Folding, EverySpellingOfAFoldedCharacterIsKnown) {
    const auto expect_spelt = [](std::string_view text, Encoding encoding, const Folding& folding) {
        const std::string to = folded(text, encoding, folding);
        if (char_length(encoding, to, 0) != to.size()) return;  // no one character: never a window
        const std::vector<std::string> spellings = spellings_folding_to(to, encoding, folding);
        if (spellings.empty()) return;  // none: the matcher folds every line
        EXPECT_NE(std::find(spellings.begin(), spellings.end(), text), spellings.end())
            << "folds to a character whose spellings leave it out";
    };
    for (const Folding& folding : {kCase, kWidth, kBoth}) {
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            std::string text;
            append_utf8(text, c);
            if (fold_character(c, folding) == c && c > 0xFFFF) continue;  // no need to spell each one out
            SCOPED_TRACE(static_cast<unsigned>(c));
            expect_spelt(text, Encoding::Utf8, folding);
        }
        for (unsigned code = 0; code < 0x10000; ++code) {
            if (code > 0xFF && !(sjis::is_lead(static_cast<unsigned char>(code >> 8)) &&
                                 sjis::is_trail(static_cast<unsigned char>(code & 0xFF))))
                continue;
            std::string text;
            if (code > 0xFF) text += static_cast<char>(code >> 8);
            text += static_cast<char>(code & 0xFF);
            SCOPED_TRACE(code);
            expect_spelt(text, Encoding::Cp932, folding);
        }
        for (char32_t kana = 0xFF61; kana <= 0xFF9F; ++kana)
            for (const char* mark : {"\xEF\xBE\x9E", "\xEF\xBE\x9F"}) {
                std::string text;
                append_utf8(text, kana);
                text += mark;
                SCOPED_TRACE(static_cast<unsigned>(kana));
                expect_spelt(text, Encoding::Utf8, folding);
                if (const auto sjis = convert_text(text, Encoding::Utf8, Encoding::Cp932))
                    expect_spelt(*sjis, Encoding::Cp932, folding);
            }
    }
    // Bytes that are no character have no spellings.
    EXPECT_TRUE(spellings_folding_to("\x81", Encoding::Cp932, kBoth).empty());
    EXPECT_TRUE(spellings_folding_to("\xFF", Encoding::Utf8, kBoth).empty());
    EXPECT_TRUE(spellings_folding_to("ab", Encoding::Utf8, kBoth).empty());
}

}  // namespace
}  // namespace tovrik
