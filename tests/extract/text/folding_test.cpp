// Folding for the find options: the pairs each option makes one, in both
// encodings, and the bytes that are no character kept as they are.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "extract/text/folding.h"
#include "extract/text/text_conversion.h"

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
// none joins over it) folds as its pieces do.
TEST(Folding, LongTextFoldsAsItsShortPiecesDo) {
    // Bytes of every kind: ASCII, capitals, half-width kana and marks, leads
    // of characters that fold and of those that do not, trails, bytes of none.
    const std::string alphabet = "aZ09-\x82\x82\x82\x83\x83\x81\x84\x87\x88\x9F\xE0\xEE\xFA\xFC\xFD\x80\xA0"
                                 "\xB6\xCA\xDE\xDF\xA1\x40\x4F\x60\x7E\x9A\xA0\xF9";
    // And of characters that never fold, so that whole chunks are folded at once.
    const std::string calm = "az09Z\x88\x9F\xE0\x82\xA0\x83\x40\x5C\x7C\x41";
    std::mt19937 random(7);
    for (const ChunkLanes lanes : {ChunkLanes::Avx2, ChunkLanes::Ssse3, ChunkLanes::None})
    for (const Folding& folding : {kCase, kWidth, kBoth}) {
        limit_fold_lanes(lanes);
        for (int round = 0; round < 400; ++round) {
            const std::string& bytes = round % 2 == 0 ? alphabet : calm;
            std::string text, pieces;
            while (text.size() < 1000) {
                std::string piece;
                const std::size_t length = random() % 60;
                for (std::size_t k = 0; k < length; ++k) piece += bytes[random() % bytes.size()];
                if (round % 4 == 1 && random() % 8 == 0) piece += "\xB6\xDE";  // a voiced pair now and then
                text += piece + ' ';
                pieces += folded(piece, Encoding::Cp932, folding) + ' ';
            }
            SCOPED_TRACE(round);
            SCOPED_TRACE(static_cast<int>(lanes));
            EXPECT_EQ(folded(text, Encoding::Cp932, folding), pieces);
        }
    }
    limit_fold_lanes(ChunkLanes::Avx2);
}

}  // namespace
}  // namespace tovrik
