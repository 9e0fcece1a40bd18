// Folding for the find options: the pairs each option makes one, in both
// encodings, and the bytes that are no character kept as they are.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tovrik
