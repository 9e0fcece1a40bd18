// The find options in the window's model: the menu bar made from kFindOptions,
// the title that tells the options in force, the options given to the run and
// to the naming of the columns, and the column boxes ticked all at once; on
// real files with the real run.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "extract/find_options.h"
#include "form/form1_layout.h"
#include "form/form1_menu.h"
#include "form/form1_model.h"
#include "form/form1_title.h"
#include "tests/test_support.h"

namespace tovrik::form {
namespace {

using test::TempFolder;
using test::read_file;
using test::write_file;

// Walks the entries in order, so if a name repeats, the first row wins; a miss records a non-fatal
// failure and returns -1 so the test goes on.
int row_of(const std::vector<FileListEntry>& entries, const std::string& name) {
    for (std::size_t row = 0; row < entries.size(); ++row) {
        if (entries[row].name == name) return static_cast<int>(row);
    }
    ADD_FAILURE() << name << " is not listed";
    return -1;
}

// Only named boxes are gathered, so a box that no column names is left out entirely; an unticked
// one gets the " (unticked)" mark, so one comparison checks both captions and ticks, as in "id
// (unticked)".
std::vector<std::string> captions(const Form1Model& model) {
    std::vector<std::string> named;
    for (const ColumnBox& box : model.columns()) {
        if (box.named) named.push_back(box.caption + (box.ticked ? "" : " (unticked)"));
    }
    return named;
}

// Checks the three menus in their order, then each option item's label, its command and its index
// into kFindOptions.
TEST(Form1Menu, OptionsMenuIsMadeFromTheOptionsTableInItsOrderAndWords) {
    const std::vector<Menu>& menus = menu_bar();
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[0].title, "オプション(&O)");
    EXPECT_EQ(menus[1].title, "項目(&K)");
    EXPECT_EQ(menus[2].title, "ヘルプ(&H)");
    const std::vector<std::string> expected{
        "大文字と小文字を区別する(&C)", "半角と全角を区別する(&B)",
        "項目全体が同一であるものだけ抽出する(&W)", "ダブルクォートで囲まれた項目を1つの項目とする(&Q)",
        "条件の行ごとの件数を書き出す(&R)", "条件の行数と個数の上限をなくす(&L)"};
    // The size is checked against kFindOptions while the loop walks the six expected labels, so a
    // table of another length fails here before any index is read.
    ASSERT_EQ(menus[0].items.size(), kFindOptions.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(menus[0].items[i].label, expected[i]);
        EXPECT_EQ(menus[0].items[i].command, MenuCommand::FindOption);
        // Item i carries option index i, which is how a click finds its kFindOptions entry.
        EXPECT_EQ(menus[0].items[i].option, i);
    }
    ASSERT_EQ(menus[1].items.size(), 2u);
    EXPECT_EQ(menus[1].items[0].label, "すべて選択(&A)");
    EXPECT_EQ(menus[1].items[0].command, MenuCommand::TickAllColumns);
    EXPECT_EQ(menus[1].items[1].label, "すべて解除(&N)");
    EXPECT_EQ(menus[1].items[1].command, MenuCommand::UntickAllColumns);
    ASSERT_EQ(menus[2].items.size(), 1u);
    EXPECT_EQ(menus[2].items[0].label, "バージョン情報(&A)");
    EXPECT_EQ(menus[2].items[0].command, MenuCommand::About);
}

// Titles must have distinct access keys among themselves, and items only within their own menu:
// "項目" and "ヘルプ" both have an item on &A, which passes.
TEST(Form1Menu, EachMenuBarTitleAndEachItemOfAMenuHasAnAccessKeyOfItsOwn) {
    std::set<char> titles;
    for (const Menu& menu : menu_bar()) {
        const std::size_t at = menu.title.find('&');
        ASSERT_NE(at, std::string::npos) << menu.title;
        // insert().second is false when the key was already taken, so a repeated key fails here.
        EXPECT_TRUE(titles.insert(menu.title[at + 1]).second) << menu.title;
        std::set<char> keys;
        for (const MenuItem& item : menu.items) {
            const std::size_t key = item.label.find('&');
            ASSERT_NE(key, std::string::npos) << item.label;
            // A second '&' in one label would make the access key ambiguous and fails the check.
            EXPECT_EQ(item.label.find('&', key + 1), std::string::npos) << item.label;
            EXPECT_TRUE(keys.insert(item.label[key + 1]).second) << item.label;
        }
    }
}

TEST(Form1Menu, ItemsWordedAsTheOppositeOfTheirOptionAreTickedWhileItIsOff) {
    const std::vector<MenuItem>& items = menu_bar()[0].items;
    const FindOptions defaults;
    // Items 0 and 1 are worded as "区別する", the opposite of ignoreCase and ignoreWidth, so they show
    // ticked while their option is off; the other four mirror their option.
    const std::vector<bool> tickedByDefault{true, true, false, false, false, false};
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].label);
        EXPECT_EQ(menu_item_ticked(items[i], defaults), tickedByDefault[i]);
        FindOptions on;
        // The member pointer from the table turns on option i alone, leaving the other five at
        // their defaults.
        on.*kFindOptions[i].member = true;
        EXPECT_EQ(menu_item_ticked(items[i], on), !tickedByDefault[i]);
        // Ticking or unticking gives the option that shows so.
        EXPECT_EQ(option_on_when_ticked(items[i], menu_item_ticked(items[i], on)), true);
        // Worked case for item 0: the defaults give ticked == true, and option_on_when_ticked(item
        // 0, true) must give false, since ignoreCase is off.
        EXPECT_EQ(option_on_when_ticked(items[i], menu_item_ticked(items[i], defaults)), false);
    }
}

TEST(Form1Title, TellsTheOptionsInForceByTheirTitleWords) {
    struct Case {
        FindOptions options;
        std::string title;
    };
    // The last case sets all six options by position; the title words follow table order, joined
    // with "・" inside ［］, and no options at all gives the bare title.
    const Case cases[] = {
        {{}, "Tovrik Ver.1.0"},
        {{.ignoreCase = true}, "Tovrik Ver.1.0 ［大小文字同一］"},
        {{.ignoreWidth = true, .wholeField = true}, "Tovrik Ver.1.0 ［全角半角同一・項目全体］"},
        {{.quoted = true, .rowCounts = true, .noLimits = true}, "Tovrik Ver.1.0 ［引用符・行ごとの件数・上限なし］"},
        {{true, true, true, true, true, true}, "Tovrik Ver.1.0 ［大小文字同一・全角半角同一・項目全体・引用符・行ごとの件数・上限なし］"},
    };
    for (const Case& c : cases) EXPECT_EQ(window_title(c.options), c.title);
    EXPECT_EQ(window_title({}), kTitle);
}

TEST(Form1Model, AFindOptionChangesTheRunTheTitleAndTheMenusTicks) {
    TempFolder dir;
    // "ｔｏｋｙｏ" in full width, "TOKYO" in capitals: the condition "tokyo" holds
    // for each only with both options.
    write_file(dir.file("orders.csv"), test::crlf_lines({"no,city", "1,tokyo", "2,TOKYO", "3,\x82\x94\x82\x8f\x82\x8b\x82\x99\x82\x8f", "4,Osaka"}));
    write_file(dir.file("tokyo.lst"), "tokyo\r\n");
    Form1Model model;
    // Notifications are OR-ed together, so every part told between resets is kept; setting told to
    // 0 starts a fresh count.
    unsigned told = 0;
    model.setListener([&](unsigned parts) { told |= parts; });
    ASSERT_TRUE(model.openFolder(dir.path()));
    model.chooseCsv(row_of(model.csvFiles(), "orders.csv"));
    model.setListChosen(row_of(model.listFiles(), "tokyo.lst"), true);

    EXPECT_EQ(model.findOptions(), FindOptions{});
    EXPECT_EQ(model.title(), kTitle);
    // The baseline run uses exact matching, so only row 1 holds and Osaka never does.
    EXPECT_EQ(model.start(), RunOutcome::Done);
    EXPECT_EQ(read_file(dir.file("tokyo.csv")), test::crlf_lines({"no,city", "1,tokyo"}));
    EXPECT_EQ(model.status(), test::written_text(dir.file("tokyo.csv"), 1));

    told = 0;
    model.setFindOption(0, true);  // --ignore-case
    // An option change with no quoted switch notifies Options alone, not Columns.
    EXPECT_EQ(told, Form1Model::Options);
    model.setFindOption(1, true);  // --ignore-width
    EXPECT_TRUE(model.runInputs().options.ignoreCase);
    EXPECT_TRUE(model.runInputs().options.ignoreWidth);
    EXPECT_EQ(model.title(), "Tovrik Ver.1.0 ［大小文字同一・全角半角同一］");
    // Item 0 reads as "distinguish case", so once ignoreCase is on it shows unticked.
    EXPECT_FALSE(menu_item_ticked(menu_bar()[0].items[0], model.findOptions()));
    // The rerun writes tokyo.csv again, now with the capital and full-width rows.
    EXPECT_EQ(model.start(), RunOutcome::Done);
    EXPECT_EQ(read_file(dir.file("tokyo.csv")),
              test::crlf_lines({"no,city", "1,tokyo", "2,TOKYO", "3,\x82\x94\x82\x8f\x82\x8b\x82\x99\x82\x8f"}));

    // The same again is no change.
    told = 0;
    model.setFindOption(0, true);
    EXPECT_EQ(told, 0u);
}

TEST(Form1Model, RowCountsAddTheRowsThatFoundNothingAndTheReportIsListed) {
    TempFolder dir;
    write_file(dir.file("orders.csv"), test::crlf_lines({"no,city", "1,Tokyo", "2,Osaka", "3,Tokyo"}));
    write_file(dir.file("cities.lst"), "Tokyo\r\nNagoya\r\n");
    Form1Model model;
    ASSERT_TRUE(model.openFolder(dir.path()));
    model.chooseCsv(row_of(model.csvFiles(), "orders.csv"));
    model.setListChosen(row_of(model.listFiles(), "cities.lst"), true);
    model.setFindOption(4, true);  // --row-counts
    EXPECT_EQ(model.title(), "Tovrik Ver.1.0 ［行ごとの件数］");

    EXPECT_EQ(model.start(), RunOutcome::Done);
    // Two Tokyo rows are written, and the remark counts the one condition row, Nagoya, that
    // matched nothing.
    EXPECT_EQ(model.status(), test::written_text(dir.file("cities.csv"), 2) + "（該当する行のなかった条件の行 1行）");
    const std::string report = dir.file("cities_件数.csv");
    // In the CSV's encoding, CP932: 行番号,件数,条件.
    EXPECT_EQ(read_file(report), "\x8d\x73\x94\xd4\x8d\x86,\x8c\x8f\x90\x94,\x8f\xf0\x8c\x8f\r\n1,2,Tokyo\r\n2,0,Nagoya\r\n");
    // The report is a CSV of the folder, listed as any CSV after the run.
    EXPECT_GE(row_of(model.csvFiles(), "cities_件数.csv"), 0);
}

TEST(Form1Model, TheQuotedOptionNamesTheColumnsAnewKeepingTheTicksOfThoseStillNamed) {
    TempFolder dir;
    write_file(dir.file("q.csv"), "id,\"city,ward\",zip\r\n1,\"Tokyo,Chuo\",100\r\n");
    write_file(dir.file("chuo.lst"), "Chuo\r\n");
    Form1Model model;
    ASSERT_TRUE(model.openFolder(dir.path()));
    model.chooseCsv(row_of(model.csvFiles(), "q.csv"));
    // Without quoting, the comma inside the quotes splits the header into four captions, quote
    // marks kept.
    EXPECT_EQ(captions(model), (std::vector<std::string>{"id", "\"city", "ward\"", "zip"}));
    // Unticking id lets the later steps show that a tick survives the renaming.
    model.setColumnTicked(0, false);

    unsigned told = 0;
    model.setListener([&](unsigned parts) { told |= parts; });
    model.setFindOption(3, true);  // --quoted
    // The quoted option changes how the header is split, so both Options and Columns are told at
    // once.
    EXPECT_EQ(told, Form1Model::Options | Form1Model::Columns);
    EXPECT_EQ(captions(model), (std::vector<std::string>{"id (unticked)", "city,ward", "zip"}));
    // Box 3 is left over from the four-column reading; captions() omits it because it is no longer
    // named.
    EXPECT_FALSE(model.columns()[3].ticked);  // no longer named: blank and unticked

    // The run cuts the columns as they are named: the quoted field is one.
    model.setListChosen(row_of(model.listFiles(), "chuo.lst"), true);
    EXPECT_EQ(model.start(), RunOutcome::Done);
    // id is unticked, so only the quoted field and zip are written, with the quoted field kept as
    // one column in quotes.
    EXPECT_EQ(read_file(dir.file("chuo.csv")), "\"city,ward\",zip\r\n\"Tokyo,Chuo\",100\r\n");

    // Off again, the first line is read as before: the third column is named anew and ticked.
    model.setFindOption(3, false);
    // id stays unticked through both renamings, since it is named the same both times.
    EXPECT_EQ(captions(model), (std::vector<std::string>{"id (unticked)", "\"city", "ward\"", "zip"}));
}

TEST(Form1Model, TheColumnMenuTicksEveryNamedBoxOrUnticksEveryBox) {
    TempFolder dir;
    write_file(dir.file("abc.csv"), "a,b,c\r\n1,2,3\r\n");
    Form1Model model;
    ASSERT_TRUE(model.openFolder(dir.path()));
    model.chooseCsv(0);
    unsigned told = 0;
    model.setListener([&](unsigned parts) { told |= parts; });
    // Unticking everything notifies Columns only; the find options are untouched.
    model.tickAllColumns(false);
    EXPECT_EQ(told, Form1Model::Columns);
    EXPECT_EQ(model.runInputs().columns, test::columns_of({}));
    model.tickAllColumns(true);
    EXPECT_EQ(model.runInputs().columns, test::columns_of({0, 1, 2}));  // a box no column names stays unticked
    // After ticking all, every named caption shows without the unticked mark.
    EXPECT_EQ(captions(model), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Form1Model, DuringARunTheMenuChangesNothing) {
    TempFolder dir;
    write_file(dir.file("abc.csv"), "a,b,c\r\n1,2,3\r\n");
    write_file(dir.file("one.lst"), "1\r\n");
    Form1Model model;
    ASSERT_TRUE(model.openFolder(dir.path()));
    model.chooseCsv(0);
    model.setListChosen(0, true);
    // The status of the run's first list file is reported while it runs.
    model.setProgressDelay(std::chrono::milliseconds(0));
    bool tried = false;
    EXPECT_EQ(model.start([&] {
                  // The flag makes the changes be tried only once, even if the callback runs again
                  // for later progress.
                  if (tried) return;
                  tried = true;
                  model.setFindOption(2, true);
                  model.tickAllColumns(false);
              }),
              RunOutcome::Done);
    EXPECT_TRUE(tried);
    // After the run, the options, the title and all three ticked columns are as before, so both
    // changes made during the run were ignored.
    EXPECT_EQ(model.findOptions(), FindOptions{});
    EXPECT_EQ(model.title(), kTitle);
    EXPECT_EQ(model.runInputs().columns, test::columns_of({0, 1, 2}));
}

}  // namespace
}  // namespace tovrik::form
