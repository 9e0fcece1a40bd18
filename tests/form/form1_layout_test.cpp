// Form1's one description, which both views draw: the design's numbers are
// pinned here once, and the path shortening of status texts and drives.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "form/form1_layout.h"
#include "form/path_elision.h"

namespace tovrik::form {
namespace {

// Each entry of kControls is checked against the row at the same index, so the table's order is
// pinned as well as its contents; the enumerators Frame1 and Command2 used further down index the
// same table.
TEST(Form1Layout, TableHoldsTheDesignsControlsPlacesAndCaptions) {
    struct Expected {
        std::string_view name;
        TwipsRect place;
        std::string_view caption;
        int tabPosition;
    };
    const Expected expected[] = {
        {"Command1", {3960, 120, 1455, 495}, "開   始", 0},
        {"Command2", {5760, 120, 1335, 495}, "終了", 1},
        {"Check1", {120, 120, 3495, 375}, "ＣＳＶファイルの１行目を無条件抽出する", 6},
        {"Drive1", {120, 720, 2175, 300}, "", 4},
        {"Dir1", {120, 1080, 2175, 930}, "", 2},
        {"Label2", {120, 2160, 2175, 255}, "　　　CSVファイル", kNoTabStop},
        {"File1", {120, 2400, 2175, 1710}, "", 3},
        {"Label3", {120, 4320, 2175, 255}, "　　　リストファイル", kNoTabStop},
        {"File2", {120, 4560, 2175, 1710}, "", 5},
        {"Frame1", {2640, 720, 4455, 5535}, "抽出項目選択", kNoTabStop},
        {"Label1", {480, 6480, 60, 315}, "", kNoTabStop},
    };
    // ASSERT rather than EXPECT: with a different count the loop below would read expected past
    // its end.
    ASSERT_EQ(std::size(expected), kControls.size());
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        SCOPED_TRACE(std::string(expected[i].name));
        EXPECT_EQ(kControls[i].name, expected[i].name);
        EXPECT_EQ(kControls[i].place, expected[i].place);
        EXPECT_EQ(kControls[i].caption, expected[i].caption);
        EXPECT_EQ(kControls[i].tabPosition, expected[i].tabPosition);
    }
    EXPECT_EQ(kTitle, "Tovrik Ver.1.0");
    EXPECT_EQ(kInnerWidth, 7200);
    EXPECT_EQ(kInnerHeight, 6840);
    // The status line grows up to the right edge of Frame1 and Command2.
    EXPECT_EQ(kLabel1RightEdge, kControls[Frame1].place.right());
    EXPECT_EQ(kLabel1RightEdge, kControls[Command2].place.right());
}

TEST(Form1Layout, ColoursAndFontsByRole) {
    // The braced Rgb values sit in parentheses because the commas inside them would otherwise
    // split the macro's arguments.
    EXPECT_EQ(kFormGrey, (Rgb{128, 128, 128}));
    EXPECT_EQ(kHeadingGrey, (Rgb{224, 224, 224}));
    EXPECT_EQ(font_points(FontRole::Form), 9.0);
    EXPECT_EQ(font_points(FontRole::Heading), 11.25);
    EXPECT_EQ(font_points(FontRole::Status), 9.75);
    // Check1, Frame1 and Label1 index kControls directly, so each Control enumerator must equal
    // its row's position.
    for (const Control white : {Check1, Frame1, Label1}) {
        EXPECT_EQ(kControls[white].background, Background::FormGrey);
        EXPECT_EQ(kControls[white].text, TextColour::White);
    }
    for (const Control heading : {Label2, Label3}) {
        EXPECT_EQ(kControls[heading].background, Background::HeadingGrey);
        EXPECT_EQ(kControls[heading].font, FontRole::Heading);
    }
    EXPECT_EQ(kControls[Label1].font, FontRole::Status);
}

TEST(Form1Layout, EveryControlAndColumnBoxLiesInsideAndTheFocusOrderIsWhole) {
    std::set<int> tabs;
    for (const ControlLayout& control : kControls) {
        EXPECT_GE(control.place.left, 0);
        EXPECT_GE(control.place.top, 0);
        EXPECT_LE(control.place.right(), kInnerWidth) << control.name;
        EXPECT_LE(control.place.top + control.place.height, kInnerHeight) << control.name;
        if (control.tabPosition != kNoTabStop) {
            // insert's second member is false for a position already taken, so a duplicate tab
            // position fails here and names the control.
            EXPECT_TRUE(tabs.insert(control.tabPosition).second) << control.name;
        }
    }
    // Positions 0 to 6 must all be used, with nothing above them; the column boxes follow at 7.
    EXPECT_EQ(tabs, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(kKmFirstTabPosition, 7);

    const TwipsRect frame = kControls[Frame1].place;
    // Boxes run to Km_Max inclusive, 22 to a column: box 23 lies at left 2280, top 240 + 240 × 1 =
    // 480, relative to Frame1; in the window, box 0 lies at 2640 + 120 = 2760, 720 + 240 = 960.
    for (int i = 0; i <= Km_Max; ++i) {
        const TwipsRect box = km_place(i);
        EXPECT_EQ(box, (TwipsRect{i < 22 ? 120 : 2280, 240 + 240 * (i % 22), 1935, 180})) << i;
        EXPECT_LE(box.right(), frame.width) << i;
        EXPECT_LE(box.top + box.height, frame.height) << i;
        EXPECT_EQ(km_place_in_window(i), (TwipsRect{frame.left + box.left, frame.top + box.top, 1935, 180})) << i;
    }
}

// Turns UTF-16 into UTF-8 so that both sides of the comparisons below are compared and printed as
// UTF-8 bytes.
std::string utf8(const std::u16string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate joins the unit after it: D840 DC0B gives 0x10000 + (0x40 << 10) + 0x0B
        // = 0x2000B, written as F0 A0 80 8B.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            // Appending a braced list of chars adds two or more bytes at once.
            bytes += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
        } else if (c < 0x10000) {
            bytes += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        } else {
            bytes += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                      static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        }
    }
    return bytes;
}

// Every character 10 wide: what fits is counted in characters.
int ten_each(std::u16string_view text) { return 10 * static_cast<int>(text.size()); }

// The width is 10 × characters and ten_each charges 10 per UTF-16 unit, so each case's limit is a
// count of units: "/…/x.csvへ" is exactly 9.
TEST(PathElision, ShortensThePathsMiddleKeepingItsStartLastNameAndTheRest) {
    struct Case {
        const char* what;
        std::u16string text;
        char16_t separator;
        int characters;  // the width, in characters
        std::u16string shown;
    };
    const Case cases[] = {
        {"fits", u"/a/b/c.csvへ 1件", u'/', 15, u"/a/b/c.csvへ 1件"},
        {"middle of the folders", u"/home/user/data/x.csvへ", u'/', 16, u"/hom…data/x.csvへ"},
        {"only /…/ fits", u"/home/user/data/x.csvへ", u'/', 9, u"/…/x.csvへ"},
        {"last name loses its start", u"/home/user/a-long-name.csvへ", u'/', 10, u"/…ame.csvへ"},
        // An output at a drive's root: one separator, still shortened.
        {"one separator", u"C:\\orders-of-tokyo.csvへ 12件", u'\\', 16, u"C:\\orde…csvへ 12件"},
        // A long message after the last name: the name and the end of the text both show.
        {"last name and a long message lose their middle",
         u"/d/e/東京.csv を作成できません（他のプログラムが使用中です。閉じてから、もう一度開始して下さい）。", u'/', 30,
         u"/…/東京.csv を…じてから、もう一度開始して下さい）。"},
        {"no separator", u"abcdefghijklmnop", u'/', 9, u"abcd…mnop"},
        {"a character beyond the BMP stays whole", u"\U0002000Bab\U0002000B", u'/', 4, u"…\U0002000B"},
    };
    // A result must also fit the width, not only equal the expected text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string shown = elide_path(c.text, c.separator, 10 * c.characters, ten_each);
        EXPECT_EQ(utf8(shown), utf8(c.shown));
        EXPECT_LE(ten_each(shown), 10 * c.characters);
    }
}

// A status line keeps the words that say what happened and why; its path gives way first.
TEST(PathElision, AStatusLineKeepsItsWordsWholeAndShortensItsPathFirst) {
    // The message is 43 units, which the path's start, end and last name must make room around.
    const std::u16string why = u" を作成できません（他のプログラムが使用中です。閉じてから、もう一度開始して下さい）。";
    const std::u16string path = u"C:\\data\\受注\\ソファー.csv";
    struct Case {
        const char* what;
        std::u16string path;
        int characters;  // the width, in characters
        std::u16string shown;
    };
    // The path "C:\data\受注\ソファー.csv" is 19 units, so 19 + 43 = 62 fits whole and 60 already needs
    // shortening.
    const Case cases[] = {
        {"fits", path, 62, path + why},
        {"the folders lose their middle", path, 60, u"C:\\da…受注\\ソファー.csv" + why},
        {"then the last name keeps its start and its end", path, 54, u"C:\\…\\ソフ…csv" + why},
        {"at a drive's root the last name goes at once", u"C:\\ソファー.csv", 50, u"C:\\ソ…sv" + why},
        {"then the path is a …", path, 45, u"…" + why},
        // Words too wide by themselves lose their end, the advice; the last
        // name keeps a third of the width, or is a … when too little of it shows there.
        {"words too wide: their end goes, the name keeps a third", path, 36,
         u"C:\\…\\ソファ…csv を作成できません（他のプログラムが使用中です…"},
        {"words too wide and too little room for the name", path, 20, u"… を作成できません（他のプログラムが…"},
        {"words too wide, the name whole in its third", u"C:\\d\\東京.csv", 36, u"C:\\…\\東京.csv を作成できません（他のプログラムが使用中です。…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string text = c.path + why;
        // The path is the range from 0 to c.path.size(), at the start of the text.
        const std::u16string shown = elide_status(text, 0, c.path.size(), u'\\', 10 * c.characters, ten_each);
        EXPECT_EQ(utf8(shown), utf8(c.shown));
        EXPECT_LE(ten_each(shown), 10 * c.characters);
    }
    // Words before the path stay too; a text without a path is shortened as any text with a path in it.
    const std::u16string folder = u"フォルダー /home/user/data/gone を開けません。";
    // The third argument is the path's end, not its length: "フォルダー " takes 6 units and
    // /home/user/data/gone 20, ending at 26; the result is 6 + 7 + 8 = 21 units.
    EXPECT_EQ(utf8(elide_status(folder, 6, 26, u'/', 10 * 21, ten_each)), utf8(u"フォルダー /…/gone を開けません。"));
    const std::u16string plain = u"リストファイルを指定して下さい。";
    // With start and end both 0 the path range is empty, and the text is shortened exactly as
    // elide_path does it.
    EXPECT_EQ(elide_status(plain, 0, 0, u'/', 80, ten_each), elide_path(plain, u'/', 80, ten_each));
}

// utf16_length counts the UTF-16 units in the first n bytes: 東京 is 6 bytes and 2 units, "/a"
// brings 8 bytes to 4 units, and 𠮷's 4 bytes add 2 units, making 6 at byte 12.
TEST(PathElision, Utf16LengthOfUtf8Bytes) {
    const std::string text = "東京/a\xF0\xA0\xAE\xB7" "b";  // 𠮷: four bytes, two UTF-16 units
    EXPECT_EQ(utf16_length(text, 0), 0u);
    EXPECT_EQ(utf16_length(text, 6), 2u);
    EXPECT_EQ(utf16_length(text, 8), 4u);
    EXPECT_EQ(utf16_length(text, 12), 6u);
    // The closing "b" adds one unit, for 7 over the whole text.
    EXPECT_EQ(utf16_length(text, text.size()), 7u);
}

}  // namespace
}  // namespace tovrik::form
