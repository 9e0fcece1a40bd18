#pragma once
// The find options: how a list file's conditions are matched and what a run
// writes besides the outputs. Each is off unless chosen; with all of them off
// every output and status text is what it is without them, and a stored list
// file means what it always meant.
//
// kFindOptions describes each option once: the command line's flag, the help
// in Japanese and English, the window's menu item and the short word the
// window's title shows while it is in force. The command line, its help and
// both windows' menus are all made from it.

#include <array>
#include <string_view>

namespace tovrik {

struct FindOptions {
    bool ignoreCase = false;   // A and a, Ａ and ａ, Greek and Cyrillic letters of either case are one
    bool ignoreWidth = false;  // full and half width are one: Ａ and A, カ and ｶ, ガ and ｶﾞ, "　" and " "
    bool wholeField = false;   // a condition holds only as a whole field of the line
    bool quoted = false;       // fields as a spreadsheet writes them: "a,b" is one field, "" a quote
    bool rowCounts = false;    // a report of how many lines each row of the list holds for
    bool noLimits = false;     // rows past the 300th and conditions past the 10th of a row are used
    bool operator==(const FindOptions&) const = default;
};

// One option as every front end shows it.
struct FindOptionInfo {
    bool FindOptions::*member;
    std::string_view flag;  // on the command line: "--ignore-case"
    // The window's menu item, worded as the spreadsheet words its own where it
    // has one. Such an item may say the opposite of the option ("letter case
    // counts", ticked unless the option is in force): menuTickedWhenOn tells.
    std::string_view menuLabel;
    bool menuTickedWhenOn;
    char menuAccessKey;  // the letter that chooses the item in its open menu, as "(&C)" after the label
    std::string_view titleWord;  // in the window's title while the option is in force
    std::string_view helpJa;     // the command line's help, a line or two each
    std::string_view helpEn;
};

inline constexpr std::array<FindOptionInfo, 6> kFindOptions{{
    {&FindOptions::ignoreCase, "--ignore-case", "大文字と小文字を区別する", false, 'C', "大小文字同一",
     "英字の大文字と小文字を区別しません（半角・全角の英字、ギリシャ文字、キリル文字）。",
     "Letters that differ only in case match (ASCII, full-width, Greek, Cyrillic)."},
    {&FindOptions::ignoreWidth, "--ignore-width", "半角と全角を区別する", false, 'B', "全角半角同一",
     "半角と全角を区別しません（英数字・記号・空白・カタカナ。ｶﾞ は ガ と一致します）。",
     "Full and half width match (ASCII, spaces, katakana: ｶﾞ matches ガ)."},
    {&FindOptions::wholeField, "--whole-field", "項目全体が同一であるものだけ抽出する", true, 'W', "項目全体",
     "条件は項目全体と一致するときだけ成り立ちます（C001 は C0012 に一致しません）。",
     "A condition holds only as a whole field (C001 does not match C0012)."},
    {&FindOptions::quoted, "--quoted", "ダブルクォートで囲まれた項目を1つの項目とする", true, 'Q', "引用符",
     "ダブルクォートで囲まれたコンマで項目を区切りません（\"\" は \" です）。列の切り出し、列名、\n"
     "                  項目全体の一致に使います。",
     "A comma between double quotes does not split a field (\"\" is a quote): for\n"
     "                  columns, their names and whole fields."},
    {&FindOptions::rowCounts, "--row-counts", "条件の行ごとの件数を書き出す", true, 'R', "行ごとの件数",
     "出力の隣に、リストファイルの行ごとの件数を「リストファイル名_件数.csv」に書き出します。",
     "Beside each output, write how many lines each row holds for to LIST_件数.csv."},
    {&FindOptions::noLimits, "--no-limits", "条件の行数と個数の上限をなくす", true, 'L', "上限なし",
     "301行目以降の条件の行と、1行の11個目以降の条件も使います。",
     "Use rows past the 300th and conditions past the 10th of a row."},
}};


}  // namespace tovrik
