// The find options on real files: what each makes one or tells apart, in
// both encodings, with the cases that matter; the row-count report; the fast
// selection against the reference under every mix of options.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "extract/extraction_run.h"
#include "extract/match/condition_matcher.h"
#include "extract/match/line_selector.h"
#include "extract/match/reference_selection.h"
#include "extract/text/text_conversion.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

using test::crlf_lines;

struct Outcome {
    RunOutcome outcome;
    std::vector<RunMessage> messages;
    std::string output;  // of the one list file
};

// One list file (l.lst) against one CSV (d.csv), both as given, header on.
Outcome run_one(const test::TempFolder& dir, const std::string& csv, const std::string& list, const FindOptions& options,
                const ColumnSelection& columns = test::all_columns()) {
    test::write_file(dir.file("d.csv"), csv);
    test::write_file(dir.file("l.lst"), list);
    RunInputs inputs{.csvFolder = dir.path(), .csvFileName = "d.csv", .listFolder = dir.path(),
                     .listEntries = {{"l.lst", true}}, .columns = columns, .options = options};
    test::RecordingObserver observer;
    Outcome result{run_extraction(inputs, observer), observer.messages, {}};
    if (test::exists(dir.file("l.csv"))) result.output = test::read_file(dir.file("l.csv"));
    return result;
}

std::string cp932(const std::string& utf8) { return convert_text(utf8, Encoding::Utf8, Encoding::Cp932).value(); }

struct OptionCase {
    const char* what;
    FindOptions options;
    std::vector<std::string> list;   // rows, UTF-8
    std::vector<std::string> csv;    // lines after the header "h", UTF-8
    std::vector<std::string> taken;  // the lines written after the header
};

// Each case in UTF-8 and again in CP932 (where its text has a spelling there).
void check(const std::vector<OptionCase>& cases) {
    for (const OptionCase& c : cases) {
        for (const Encoding encoding : {Encoding::Utf8, Encoding::Cp932}) {
            SCOPED_TRACE(std::string(c.what) + (encoding == Encoding::Utf8 ? " (UTF-8)" : " (CP932)"));
            auto spelt = [&](std::vector<std::string> lines) {
                std::string text = crlf_lines(lines);
                return encoding == Encoding::Utf8 ? text : cp932(text);
            };
            std::vector<std::string> csv{"h"};
            csv.insert(csv.end(), c.csv.begin(), c.csv.end());
            std::vector<std::string> taken{"h"};
            taken.insert(taken.end(), c.taken.begin(), c.taken.end());
            test::TempFolder dir;
            const Outcome r = run_one(dir, spelt(csv), spelt(c.list), c.options);
            EXPECT_EQ(r.outcome, RunOutcome::Done);
            EXPECT_EQ(r.output, spelt(taken));
        }
    }
}

constexpr FindOptions kCase{.ignoreCase = true}, kWidth{.ignoreWidth = true}, kWhole{.wholeField = true};

TEST(FindOptions, LetterCaseAsOne) {
    check({
        {"off: case counts", {}, {"abc"}, {"ABC", "abc", "Abc"}, {"abc"}},
        {"ASCII", kCase, {"abc"}, {"ABC", "abc", "Abc", "ab"}, {"ABC", "abc", "Abc"}},
        {"full-width Latin, not half-width", kCase, {"ａｂ"}, {"ＡＢ", "ab", "ａＢ"}, {"ＡＢ", "ａＢ"}},
        {"Greek and Cyrillic", kCase, {"σω", "ёж"}, {"ΣΩ", "ЁЖ", "σ"}, {"ΣΩ", "ЁЖ"}},
        {"a row's every condition", kCase, {"A|b"}, {"a,B", "a"}, {"a,B"}},
    });
}

TEST(FindOptions, WidthAsOne) {
    check({
        {"off: width counts", {}, {"ABC"}, {"ＡＢＣ", "ABC"}, {"ABC"}},
        {"ASCII and full width", kWidth, {"C001!"}, {"Ｃ００１！", "C001!", "c001!"}, {"Ｃ００１！", "C001!"}},
        {"half-width katakana, voiced pairs as one", kWidth, {"カブシキガイシャ"},
         {"ｶﾌﾞｼｷｶﾞｲｼｬ", "カブシキガイシャ", "ｶﾌｼｷｶﾞｲｼｬ"}, {"ｶﾌﾞｼｷｶﾞｲｼｬ", "カブシキガイシャ"}},
        {"ﾊﾟ and ｳﾞ", kWidth, {"パ|ヴ"}, {"ﾊﾟｳﾞ", "ﾊﾞｳﾞ", "パヴ"}, {"ﾊﾟｳﾞ", "パヴ"}},
        {"a half-width kana is not its voiced one", kWidth, {"ｶ"}, {"ｶﾞ", "カ", "ガ"}, {"カ"}},
        {"a mark is not there when its kana takes it", kWidth, {"゛"}, {"ｶﾞ", "ｱﾞ", "゛"}, {"ｱﾞ", "゛"}},
        {"ideographic space", kWidth, {"a b"}, {"a　b", "ab"}, {"a　b"}},
        {"case still counts", kWidth, {"abc"}, {"ＡＢＣ", "ａｂｃ"}, {"ａｂｃ"}},
        {"both", {.ignoreCase = true, .ignoreWidth = true}, {"株式会社abc"}, {"株式会社ＡＢＣ", "株式会社ABC"},
         {"株式会社ＡＢＣ", "株式会社ABC"}},
    });
}

TEST(FindOptions, WholeFields) {
    check({
        {"off: found inside a field", {}, {"C001"}, {"C001,x", "C0012,x"}, {"C001,x", "C0012,x"}},
        {"C001 is no field of C0012", kWhole, {"C001"}, {"C001,x", "C0012,x", "x,C001", "a,C001,b"},
         {"C001,x", "x,C001", "a,C001,b"}},
        {"each condition may be any field", kWhole, {"x|C001"}, {"C001,x", "x,y,C001", "C001,xy"}, {"C001,x", "x,y,C001"}},
        {"an empty condition holds in every line that is not empty", kWhole, {"", "zzz"}, {"a", ",", "b,c"},
         {"a", ",", "b,c"}},
        {"an empty field", kWhole, {"|a"}, {"a,", "a"}, {"a,", "a"}},
        {"a comma in the condition meets no field", kWhole, {"a,b"}, {"a,b", "\"a,b\""}, {}},
        {"quotes are part of a field unless quoted", kWhole, {"a"}, {"\"a\",x", "a,x"}, {"a,x"}},
        {"with width: Ａ is the field A", {.ignoreWidth = true, .wholeField = true}, {"A"}, {"Ａ,x", "AA,x"}, {"Ａ,x"}},
    });
}

TEST(FindOptions, QuotedFields) {
    constexpr FindOptions kQuotedWhole{.wholeField = true, .quoted = true};
    check({
        {"a quoted field's text", kQuotedWhole, {"1,200"}, {"x,\"1,200\"", "x,1,200", "x,\"1,2000\""}, {"x,\"1,200\""}},
        {"a doubled quote is one", kQuotedWhole, {"say \"hi\""}, {"\"say \"\"hi\"\"\",x", "say \"hi\",x"},
         {"\"say \"\"hi\"\"\",x", "say \"hi\",x"}},
        {"a quote that never closes runs to the line's end", kQuotedWhole, {"a,b"}, {"x,\"a,b", "x,\"a,b\""},
         {"x,\"a,b", "x,\"a,b\""}},
        {"text after the closing quote belongs to the field", kQuotedWhole, {"ab"}, {"\"a\"b,x", "\"ab\",x"},
         {"\"a\"b,x", "\"ab\",x"}},
        {"conditions anywhere are not changed by it", {.quoted = true}, {"1,2"}, {"\"1,200\"", "1;2"}, {"\"1,200\""}},
    });
}

// Quoted, a column is cut where a spreadsheet cuts it and named by its text;
// what is written is the bytes read, quotes and all.
TEST(FindOptions, QuotedColumnsAreCutAndNamedAsASpreadsheetDoes) {
    test::TempFolder dir;
    const std::string csv = crlf_lines({"\"id\",\"住所, 番地\",\"金額\"", "C001,\"東京都港区1-2-3, 5F\",\"1,200\"", "C002,x,5"});
    RunInputs inputs{.csvFolder = dir.path(), .csvFileName = "d.csv", .listFolder = dir.path(),
                     .listEntries = {{"l.lst", true}}, .columns = test::columns_of({1, 2}),
                     .options = {.quoted = true}};
    test::write_file(dir.file("d.csv"), csv);
    test::write_file(dir.file("l.lst"), crlf_lines({"C00"}));
    test::RecordingObserver observer;
    ASSERT_EQ(run_extraction(inputs, observer), RunOutcome::Done);
    EXPECT_EQ(test::read_file(dir.file("l.csv")),
              crlf_lines({"\"住所, 番地\",\"金額\"", "\"東京都港区1-2-3, 5F\",\"1,200\"", "x,5"}));
    // The columns the first line names: three, not five.
    inputs.columnsFromFirstLine = true;
    inputs.headerOption = false;
    ASSERT_EQ(run_extraction(inputs, observer), RunOutcome::Done);
    EXPECT_EQ(test::read_file(dir.file("l.csv")), crlf_lines({"C001,\"東京都港区1-2-3, 5F\",\"1,200\"", "C002,x,5"}));
    EXPECT_EQ(reference_column_names("\"id\",\"住所, 番地\",\"a\"\"b\"", true),
              (std::vector<std::string>{"id", "住所, 番地", "a\"b"}));
}

TEST(FindOptions, NoLimits) {
    std::vector<std::string> rows;
    for (int i = 1; i <= 301; ++i) rows.push_back("r" + std::to_string(i) + "x");
    rows.push_back("a|b|c|d|e|f|g|h|i|j|k");
    const std::vector<std::string> csv{"h", "r301x", "r1x", "abcdefghij", "abcdefghijk"};
    test::TempFolder dir;
    const Outcome limited = run_one(dir, crlf_lines(csv), crlf_lines(rows), {});
    EXPECT_EQ(limited.output, crlf_lines({"h", "r1x"}));
    EXPECT_EQ(limited.messages.back().rowsNotUsed, 2);
    const Outcome all = run_one(dir, crlf_lines(csv), crlf_lines(rows), {.noLimits = true});
    EXPECT_EQ(all.output, crlf_lines({"h", "r301x", "r1x", "abcdefghijk"}));
    EXPECT_EQ(all.messages.back().rowsNotUsed, 0);
    EXPECT_EQ(all.messages.back().conditionsNotUsed, 0);
    EXPECT_EQ(status_text(all.messages.back()), dir.file("l.csv") + "へ 3件　出力しました。");
}

// Each row counted on its own, a line counting for every row that holds in
// it; the report in the CSV's encoding, with its mark, values quoted where
// they must be; the status tells the rows that found nothing.
TEST(FindOptions, RowCounts) {
    const std::vector<std::string> list{"'comment", "C001", "tokyo|C0", "", "none", "a,\"b\"|x"};
    const std::vector<std::string> csv{"h", "C001,tokyo", "C0012,tokyo", "x"};
    for (const bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "UTF-8 with a mark" : "CP932");
        test::TempFolder dir;
        const std::string bom = utf8 ? "\xEF\xBB\xBF" : "";
        const std::string listBytes = utf8 ? crlf_lines(list) : cp932(crlf_lines(list));
        const Outcome r = run_one(dir, bom + crlf_lines(csv) + (utf8 ? "東京\r\n" : ""), listBytes, {.rowCounts = true});
        ASSERT_EQ(r.outcome, RunOutcome::Done);
        const std::string report = crlf_lines({"行番号,件数,条件", "2,2,C001", "3,2,tokyo|C0", "4," + std::string(utf8 ? "4" : "3") + ",",
                                               "5,0,none", "6,0,\"a,\"\"b\"\"|x\""});
        EXPECT_EQ(test::read_file(dir.file("l_件数.csv")), bom + (utf8 ? report : cp932(report)));
        EXPECT_EQ(r.messages.back().rowsFoundNothing, 2);
        EXPECT_EQ(status_text(r.messages.back()),
                  dir.file("l.csv") + "へ " + (utf8 ? "4" : "3") + "件　出力しました。（該当する行のなかった条件の行 2行）");
    }
}

// The report's header is in the CSV's encoding even when no list file tells
// it: an empty list, or conditions of ASCII alone, read alike in both.
TEST(FindOptions, RowCountsReportInTheCsvsEncodingWhateverTheList) {
    for (const std::string& list : {std::string(), std::string("x\r\n")}) {
        SCOPED_TRACE(list.empty() ? "empty list" : "ASCII list");
        test::TempFolder dir;
        const Outcome r = run_one(dir, "h\r\nr1\r\n" + std::string(200000, 'a') + "\r\n東京\r\n", list, {.rowCounts = true});
        ASSERT_EQ(r.outcome, RunOutcome::Done);
        EXPECT_TRUE(test::read_file(dir.file("l_件数.csv")).starts_with("行番号,件数,条件\r\n"));
    }
}

TEST(FindOptions, RowCountsReportThatCannotTakeItsName) {
    test::TempFolder dir;
    test::write_file(dir.file("d.csv"), crlf_lines({"h", "x"}));
    test::write_file(dir.file("a.lst"), crlf_lines({"x"}));
    test::write_file(dir.file("a_件数.lst"), crlf_lines({"x"}));
    test::write_file(dir.file("b.lst"), crlf_lines({"x"}));
    test::make_folder(dir.file("b_件数.csv"));
    const auto run = [&](std::vector<ListEntry> entries) {
        RunInputs inputs{.csvFolder = dir.path(), .csvFileName = "d.csv", .listFolder = dir.path(),
                         .listEntries = std::move(entries), .columns = test::all_columns(),
                         .options = {.rowCounts = true}};
        test::RecordingObserver observer;
        const RunOutcome outcome = run_extraction(inputs, observer);
        return std::pair{outcome, observer.last()};
    };
    // Another list's output would be the report: refused before anything is written.
    const auto [taken, takenMessage] = run({{"a_件数.lst", true}, {"a.lst", true}});
    EXPECT_EQ(taken, RunOutcome::Failed);
    EXPECT_EQ(takenMessage, (RunMessage{.kind = RunMessage::Kind::ReportNameTaken, .path = dir.file("a_件数.csv")}));
    EXPECT_EQ(status_text(takenMessage),
              dir.file("a_件数.csv") + " は出力するファイルと同じ名前のため、条件の行ごとの件数を書き出せません。");
    // A folder at the report's name: the list file fails as one whose output name is a folder.
    const auto [folder, folderMessage] = run({{"b.lst", true}});
    EXPECT_EQ(folder, RunOutcome::Failed);
    EXPECT_EQ(folderMessage.kind, RunMessage::Kind::CannotCreate);
    EXPECT_EQ(folderMessage.path, dir.file("b_件数.csv"));
    EXPECT_FALSE(test::exists(dir.file("b.csv")));
}

// The fast selection, row counts included, against the reference under
// every mix of the matching options, on text full of the characters the
// options make one.
TEST(FindOptions, FastSelectionAsTheReferenceUnderEveryMix) {
    const std::vector<std::string> alphabet{"A", "a", "Ａ", "ａ", "ｶ", "ﾞ", "ガ", "カ", ",", "\"", "C0", "1", "|", " ", "　", "Σ", "σ", "¢", "￠"};
    // Blocks without a double quote too, which are read plainly when quoted.
    std::vector<std::string> unquoted = alphabet;
    std::erase(unquoted, "\"");
    int foldedAtAnchors = 0;  // of the rounds that could be
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Cp932}) {
        for (unsigned mix = 0; mix < 16; ++mix) {
            const FindOptions options{.ignoreCase = (mix & 1) != 0, .ignoreWidth = (mix & 2) != 0,
                                      .wholeField = (mix & 4) != 0, .quoted = (mix & 8) != 0, .rowCounts = true};
            std::mt19937 rng(mix * 7 + (encoding == Encoding::Utf8 ? 1 : 2));
            for (int round = 0; round < 40; ++round) {
                SCOPED_TRACE("mix " + std::to_string(mix) + ", round " + std::to_string(round));
                auto spelt = [&](const std::string& text) {
                    return encoding == Encoding::Utf8 ? text : convert_text(text, Encoding::Utf8, Encoding::Cp932).value();
                };
                ConditionList list;
                list.encoding = encoding;
                list.folding = {options.ignoreCase, options.ignoreWidth};
                list.quoted = options.quoted;
                for (int r = 0; r < 6; ++r) add_row(list, spelt(test::random_text(rng, 1 + rng() % 3, alphabet)), r + 1, options);
                std::string block;
                for (int l = 0; l < 30; ++l)
                    block += spelt(test::random_text(rng, rng() % 8, round % 2 == 0 ? alphabet : unquoted)) + "\r\n";
                std::vector<std::string_view> reference;
                std::vector<std::int64_t> rowLines(list.rows.size(), 0);
                for_each_line(block, LineEnd::CR, [&](std::string_view line) {
                    if (reference_selects(list, line)) reference.push_back(line);
                    for (std::size_t r = 0; r < list.rows.size(); ++r) rowLines[r] += reference_row_holds(list, list.rows[r], line);
                });
                // Folded lists found as the sample makes the matcher choose,
                // folded where a condition may start whenever they can be
                // (no sample), and in the folded copy.
                for (const bool atAnchors : {true, false}) {
                    ConditionMatcher::allow_folding_at_anchors(atAnchors);
                    for (const std::string_view sample : {std::string_view(block), std::string_view()}) {
                        if (!atAnchors && sample.empty()) continue;
                        const ConditionMatcher matcher(list, sample, true);
                        if (list.folding.any() && !options.wholeField && sample.empty()) foldedAtAnchors += matcher.folds_at_anchors();
                        LineSelector selector(matcher);
                        std::vector<std::string_view> fast;
                        selector.select(block, LineEnd::CR, fast);
                        ConditionMatcher::allow_folding_at_anchors(true);
                        ASSERT_EQ(fast, reference) << "at anchors " << atAnchors << ", sample " << !sample.empty();
                        ASSERT_EQ(selector.row_hits(), rowLines);
                    }
                }
            }
        }
    }
    // Most of the 6 mixes x 2 encodings x 40 rounds that fold without whole fields.
    EXPECT_GT(foldedAtAnchors, 6 * 2 * 40 / 2);
}

}  // namespace
}  // namespace tovrik
