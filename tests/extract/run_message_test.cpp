// The texts of a run's messages and progress, made in one place for every
// front end, with the path shown by the front end's own rule.

#include <gtest/gtest.h>

#include <string>

#include "extract/run_message.h"

namespace tovrik {
namespace {

std::string bracketed(const std::string& path) { return "[" + path + "]"; }

TEST(RunMessage, StatusTexts) {
    using Kind = RunMessage::Kind;
    const struct {
        RunMessage message;
        std::string text;
    } cases[] = {
        {{Kind::Written, "/d/A.csv", 12, 0, {}}, "[/d/A.csv]へ 12件　出力しました。"},
        {{Kind::Written, "/d/A.csv", 0, 2, {}}, "[/d/A.csv]へ 0件　出力しました。（CSVの文字コードにない文字を含む条件 2個は一致しません）"},
        // Counts past 2^31 (Windows' long has 32 bits).
        {{Kind::Written, "/d/A.csv", 2'147'483'653, 0, {}}, "[/d/A.csv]へ 2147483653件　出力しました。"},
        {{Kind::Written, "/d/A.csv", 5, 1, {}, 9'700, 3},
         "[/d/A.csv]へ 5件　出力しました。（CSVの文字コードにない文字を含む条件 1個は一致しません）"
         "（条件の行は300行までのため、残りの 9700行は使いませんでした）（条件は1行に10個までのため、3個は使いませんでした）"},
        {{Kind::ListIsUtf16, "/d/u.lst", 0, 0, {}},
         "[/d/u.lst] はUTF-16で書かれているため読めません。UTF-8かShift JISで保存して下さい。"},
        {{Kind::NoCsvChosen, {}, 0, 0, {}}, "CSVファイルを指定して下さい。"},
        {{Kind::NoListChosen, {}, 0, 0, {}}, "リストファイルを指定して下さい。"},
        {{Kind::CannotOpen, "/d/x.csv", 0, 0, "ファイルが見つかりません"}, "[/d/x.csv] を開けません（ファイルが見つかりません）。"},
        {{Kind::CannotWrite, "/d/A.csv", 0, 0, "ディスクの空き容量が足りません"},
         "[/d/A.csv] に書き込めません（ディスクの空き容量が足りません）。"},
        {{Kind::OutputIsTheCsv, "/d/A$.csv", 0, 0, {}}, "[/d/A$.csv] はCSVファイルそのものなので、出力しませんでした。"},
    };
    for (const auto& c : cases) EXPECT_EQ(status_text(c.message, bracketed), c.text);
    // Without a rule of its own, a front end gets the path's bytes as they are.
    EXPECT_EQ(status_text({Kind::CannotRead, "/d/\x93\x8C.csv", 0, 0, "r"}), "/d/\x93\x8C.csv を読み込めません（r）。");
}

TEST(RunMessage, ProgressTexts) {
    const struct {
        std::uint64_t read, total;
        const char* shown;
    } cases[] = {
        {0, 1000, "0%"},        {429, 1000, "42%"},  {1500, 1000, "100%"},  // a file that grew meanwhile
        {0, 0, "0%"},           // an empty file, or a pipe before its first bytes
        {std::uint64_t{5} << 20, 0, "5 MB"},  // a pipe: no size to share
    };
    for (const auto& c : cases)
        EXPECT_EQ(progress_text({"/d/A.lst", c.read, c.total}, bracketed), std::string("[/d/A.lst] を処理中… ") + c.shown);
}

}  // namespace
}  // namespace tovrik
