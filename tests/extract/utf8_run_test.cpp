// Runs over UTF-8 files beside CP932 ones: each file's encoding is told from
// its first non-ASCII bytes, the conditions follow the CSV's encoding, a byte-order mark is no
// part of the first line and starts every output of such a CSV.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "extract/column_names_reader.h"
#include "extract/condition_list.h"
#include "extract/match/condition_matcher.h"
#include "extract/extraction_run.h"
#include "extract/match/line_selector.h"
#include "extract/match/reference_selection.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

using test::crlf_lines;
using test::read_file;
using test::written;

// Random condition tables (rows of 1 to 3 pieces of the alphabet) against
// random blocks of lines (0 to longestLine pieces each), 200 rounds: the fast
// selection picks exactly the lines the plain reading picks.
struct RandomSelection {
    std::uint32_t seed;
    std::span<const std::string> alphabet;
    Encoding encoding;
    int rows;
    int lines;
    unsigned longestLine;
    bool convertedFromCp932 = false;  // the tables' conditions, UTF-8, were converted from CP932
};

void expect_fast_selection_as_reference(const RandomSelection& how) {
    std::mt19937 rng(how.seed);
    for (int round = 0; round < 200; ++round) {
        auto table = std::make_unique<ConditionList>();
        table->encoding = how.encoding;
        table->convertedFromCp932 = how.convertedFromCp932;
        for (int r = 1; r <= how.rows; ++r) add_row(*table, test::random_text(rng, 1 + rng() % 3, how.alphabet));
        std::string block;
        for (int l = 0; l < how.lines; ++l) block += test::random_text(rng, rng() % (how.longestLine + 1), how.alphabet) + "\r\n";
        std::vector<std::string_view> fast, reference;
        const ConditionMatcher matcher(*table, block);
        LineSelector(matcher).select(block, LineEnd::CR, fast);
        for_each_line(block, LineEnd::CR, [&](std::string_view line) {
            if (reference_selects(*table, line)) reference.push_back(line);
        });
        ASSERT_EQ(fast, reference) << "seed " << how.seed << ", round " << round;
    }
}

const std::string kBom = "\xEF\xBB\xBF";
// 東京, 大阪, 出荷済 in CP932.
const std::string kTokyo = "\x93\x8C\x8B\x9E", kOsaka = "\x91\xE5\x8D\xE3", kShipped = "\x8F\x6F\x89\xD7\x8D\xCF";

struct RunResult {
    RunMessage status;  // the output named "A.csv"
    std::string output;
};

// Where the run reads the CSV from: a file by its name, or a pipe already
// open, fed a few KiB at a time as a program piping into standard input does.
enum class Source { File, Pipe };

RunResult run_over(const std::string& csv, const std::string& list, bool header = true, Source source = Source::File) {
    test::TempFolder dir;
    test::write_file(dir.file("A.lst"), list);
    RunInputs in;
    in.csvFolder = in.listFolder = dir.path();
    in.csvFileName = "data.csv";
    in.listEntries = {{"A.lst", true}};
    in.headerOption = header;
    in.columns = test::all_columns();
    test::RecordingObserver observer;
    std::optional<test::PipeFeed> feed;
    if (source == Source::Pipe) {
        feed.emplace(csv, 4093);
        in.csvFd = feed->read_end();
        in.csvFileName = "標準入力";
    } else {
        test::write_file(dir.file("data.csv"), csv);
    }
    run_extraction(in, observer);
    RunMessage status = observer.last();
    if (status.path == dir.file("A.csv")) status.path = "A.csv";
    return {status, read_file(dir.file("A.csv"))};
}

TEST(Utf8Run, EncodingsOfCsvAndListMeet) {
    struct Case {
        const char* what;
        std::string csv, list;
        std::string output;
        long count;
    };
    const std::string utf8Csv = crlf_lines({"地域,状態", "東京,出荷済", "大阪,受注済", "東京,受注済"});
    const std::string cp932Csv =
        crlf_lines({"id,x", kTokyo + "," + kShipped, kOsaka + ",-", kTokyo + ",-"});
    const Case cases[] = {
        {"UTF-8 CSV with a mark, CP932 list", kBom + utf8Csv, crlf_lines({"'c", kTokyo + "|" + kShipped}),
         kBom + crlf_lines({"地域,状態", "東京,出荷済"}), 1},
        {"UTF-8 CSV without a mark, UTF-8 list", utf8Csv, crlf_lines({"大阪", "東京|受注"}),
         crlf_lines({"地域,状態", "大阪,受注済", "東京,受注済"}), 2},
        {"UTF-8 CSV without a mark, UTF-8 list with a mark", utf8Csv, kBom + crlf_lines({"大阪"}),
         crlf_lines({"地域,状態", "大阪,受注済"}), 1},
        {"CP932 CSV, UTF-8 list", cp932Csv, crlf_lines({"東京|出荷済", "大阪"}),
         crlf_lines({"id,x", kTokyo + "," + kShipped, kOsaka + ",-"}), 2},
        {"CP932 CSV, CP932 list, as before", cp932Csv, crlf_lines({kOsaka}), crlf_lines({"id,x", kOsaka + ",-"}), 1},
    };
    for (const Case& c : cases) {
        RunResult r = run_over(c.csv, c.list);
        EXPECT_EQ(r.output, c.output) << c.what;
        EXPECT_EQ(r.status, written("A.csv", c.count)) << c.what;
    }
}

// A condition with a character CP932 lacks can never match a CP932 CSV: the
// output is written, and the status says how many such conditions there were.
TEST(Utf8Run, ConditionsTheCsvCannotHold) {
    const std::string cp932Csv = crlf_lines({"h", kTokyo + ",1", "x,2"});
    RunResult r = run_over(cp932Csv, crlf_lines({"𠮷野家", "한국|x", "東京"}));
    EXPECT_EQ(r.output, crlf_lines({"h", kTokyo + ",1"}));
    RunMessage expected = written("A.csv", 1);
    expected.unconverted = 2;
    EXPECT_EQ(r.status, expected);
}

// The mark is no part of the first line: not of its text when matching, not
// of the first column's name.
TEST(Utf8Run, ByteOrderMarkIsNoPartOfTheFirstLine) {
    const std::string csv = kBom + crlf_lines({"id,名前", "1,東京"});
    RunResult r = run_over(csv, crlf_lines({"id,"}), false);
    EXPECT_EQ(r.output, kBom + crlf_lines({"id,名前"}));
    EXPECT_EQ(r.status, written("A.csv", 1));
    // The mark is not found where it was, and an empty output of such a CSV
    // is still a UTF-8 file with a mark.
    r = run_over(csv, crlf_lines({"xx", kBom + "id"}), false);
    EXPECT_EQ(r.output, kBom);
    EXPECT_EQ(r.status, written("A.csv", 0));

    test::TempFolder dir;
    test::write_file(dir.file("data.csv"), csv);
    const ColumnNames names = read_column_names(dir.file("data.csv"));
    ASSERT_EQ(names.names.size(), 2u);
    EXPECT_EQ(names.names[0].text, "id");
    EXPECT_EQ(names.encoding, Encoding::Utf8);
}

// CP932 gives some characters two or three codes (NEC row 13, the
// NEC-selected IBM extensions ED40-EEFC, the IBM extensions FA40-FC4B): a
// condition matches each of them, typed in CP932 with any of them or in UTF-8,
// and the lines are written as they were read.
TEST(Cp932Run, CharacterOfSeveralCodesMatchesEachOfThem) {
    const std::string yamazaki = "\x8E\x52";  // 山, before 﨑
    const std::string manyFa11 = [] {  // 15 times 﨑, as FAB1: 2^15 spellings, past what the finder is given
        std::string s;
        for (int i = 0; i < 15; ++i) s += "\xFA\xB1";
        return s;
    }();
    std::string mixedFa11 = manyFa11;
    for (std::size_t i = 0; i < mixedFa11.size(); i += 4) mixedFa11.replace(i, 2, "\xED\x95");
    const std::vector<std::string> lines = {
        "h",
        "1," + yamazaki + "\xED\x95",  // 﨑 as older systems write it
        "2," + yamazaki + "\xFA\xB1",  // and as today's Windows does
        "3,\xEE\xE0", "4,\xFB\xFC",       // 髙
        "5,\x81\xE6", "6,\x87\x9A", "7,\xFA\x5B",  // ∵
        "8,\x81\xE0", "9,\x87\x90",                // ≒
        "10,\x81\xCA", "11,\xEE\xF9", "12,\xFA\x54",  // ￢
        "13,\x87\x54", "14,\xFA\x4A",              // Ⅰ
        "15,\xED\xED\x95",                          // ED ED is one character: no 﨑 here
        "16," + mixedFa11,
    };
    struct Case {
        const char* what;
        std::string list;
        std::vector<int> selected;
    };
    const Case cases[] = {
        {"NEC row 13: ∵ as 879A", "\x87\x9A", {5, 6, 7}},
        {"NEC row 13: ≒ as 8790", "\x87\x90", {8, 9}},
        {"NEC row 13: Ⅰ as 8754", "\x87\x54", {13, 14}},
        {"NEC-selected IBM extension: 﨑 as ED95", "\xED\x95", {1, 2, 16}},
        {"NEC-selected IBM extension: ￢ as EEF9", "\xEE\xF9", {10, 11, 12}},
        {"NEC-selected IBM extension: 髙 as EEE0", "\xEE\xE0", {3, 4}},
        {"IBM extension: 山﨑 as FAB1", yamazaki + "\xFA\xB1", {1, 2}},
        {"IBM extension: ∵ as FA5B, beside another condition", "\xFA\x5B|,", {5, 6, 7}},
        {"IBM extension: Ⅰ as FA4A", "\xFA\x4A", {13, 14}},
        {"UTF-8 list: 山﨑, ∵ and ￢", "山﨑\r\n∵\r\n￢", {1, 2, 5, 6, 7, 10, 11, 12}},
        {"a condition of 15 such characters", manyFa11, {16}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected = {lines[0]};
        for (int n : c.selected) expected.push_back(lines[static_cast<std::size_t>(n)]);
        RunResult r = run_over(crlf_lines(lines), crlf_lines({c.list}));
        EXPECT_EQ(r.output, crlf_lines(expected)) << c.what;
        EXPECT_EQ(r.status, written("A.csv", static_cast<long>(c.selected.size()))) << c.what;
    }

    auto many = std::make_unique<ConditionList>();
    add_row(*many, manyFa11);
    EXPECT_TRUE(ConditionMatcher(*many).reads_lowest_spelling());

    // The fast selection and the reference agree on random lines of such codes.
    const std::string alphabet[] = {"\xED\x95", "\xFA\xB1", "\x81\xE6", "\x87\x9A", "\xFA\x5B",
                                    "\xED", "\x95", "\xFA", "\x87", "A", "|"};
    expect_fast_selection_as_reference({.seed = 932, .alphabet = alphabet, .encoding = Encoding::Cp932, .rows = 4, .lines = 40,
                                        .longestLine = 9});
}

// Windows maps some CP932 codes to other Unicode characters than JIS X 0208
// does, as Macs and Unix systems write them: a CP932 condition matches either
// spelling in a UTF-8 CSV, as a UTF-8 condition of either spelling matches
// the code in a CP932 one, and no unrelated character. Lines are written as
// they were read.
TEST(Utf8Run, Cp932CharacterOfTwoUnicodeSpellingsMatchesEither) {
    struct Pair {
        const char* code;  // CP932
        const char* windows;
        const char* other;
    };
    const Pair pairs[] = {
        {"\x81\x60", "～", "〜"}, {"\x81\x61", "∥", "‖"}, {"\x81\x7C", "－", "−"}, {"\x81\x5C", "―", "—"},
        {"\x81\x91", "￠", "¢"},  {"\x81\x92", "￡", "£"}, {"\x81\xCA", "￢", "¬"},
    };
    // Characters that look alike but are none of the pairs' own.
    const std::vector<std::string> unrelatedUtf8 = {"~", "∼", "〰", "-", "‐", "¥", "\\", "∣", "￤", "¦", "c"};
    const std::vector<std::string> unrelatedCp932 = {"~", "\x81\x50", "\x81\x5D", "-", "\\", "\x81\x62", "c"};
    // Each character between k and z on a line of its own, after its number.
    auto csv_of = [](const std::vector<std::string>& characters, std::vector<std::string>& lines) {
        lines = {"h"};
        for (std::size_t n = 0; n < characters.size(); ++n)
            lines.push_back(std::to_string(n) + ",k" + characters[n] + "z");
        return crlf_lines(lines);
    };
    std::vector<std::string> utf8Characters = unrelatedUtf8, cp932Characters = unrelatedCp932;
    for (const Pair& pair : pairs) {
        utf8Characters.insert(utf8Characters.end(), {pair.windows, pair.other});
        cp932Characters.push_back(pair.code);
    }
    std::vector<std::string> utf8Lines, cp932Lines;
    const std::string utf8Csv = kBom + csv_of(utf8Characters, utf8Lines);
    const std::string cp932Csv = csv_of(cp932Characters, cp932Lines);
    auto lines_with = [](const std::vector<std::string>& lines, std::initializer_list<std::string> characters) {
        std::vector<std::string> selected = {lines[0]};
        for (const std::string& line : lines)
            for (const std::string& c : characters)
                if (line.ends_with(",k" + c + "z")) selected.push_back(line);
        return crlf_lines(selected);
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.windows);
        RunResult r = run_over(utf8Csv, crlf_lines({"'c", std::string("k") + pair.code + "z"}));
        EXPECT_EQ(r.output, kBom + lines_with(utf8Lines, {pair.windows, pair.other})) << "CP932 list, UTF-8 CSV";
        EXPECT_EQ(r.status, written("A.csv", 2)) << "CP932 list, UTF-8 CSV";
        for (const char* spelling : {pair.windows, pair.other}) {
            r = run_over(cp932Csv, crlf_lines({std::string("k") + spelling + "z"}));
            EXPECT_EQ(r.output, lines_with(cp932Lines, {pair.code})) << "UTF-8 list of " << spelling << ", CP932 CSV";
            EXPECT_EQ(r.status, written("A.csv", 1)) << "UTF-8 list of " << spelling << ", CP932 CSV";
        }
    }
    // A UTF-8 list on a UTF-8 CSV matches its own bytes only.
    EXPECT_EQ(run_over(utf8Csv, crlf_lines({"k〜z"})).output, kBom + lines_with(utf8Lines, {"〜"}));

    // Conditions of too many spellings for the finder: the block is read in
    // its Windows spelling, a UTF-8 list beside such a condition is still
    // matched as written.
    std::string many, manyUtf8;  // 15 times ～, in CP932 and as the other spelling in UTF-8
    for (int i = 0; i < 15; ++i) many += "\x81\x60", manyUtf8 += i % 2 ? "〜" : "～";
    const std::vector<std::string> mixedLines = {"h", "1," + manyUtf8, "2,〜", "3,～", "4,¢", "5,￠"};
    for (const bool tooMany : {true, false}) {
        SCOPED_TRACE(tooMany ? "too many spellings" : "one ～");
        test::TempFolder dir;
        test::write_file(dir.file("data.csv"), crlf_lines(mixedLines));
        test::write_file(dir.file("A.lst"), crlf_lines({tooMany ? many : "\x81\x60", "\x81\x91"}));
        test::write_file(dir.file("B.lst"), crlf_lines({"〜", "¢"}));
        RunInputs in;
        in.csvFolder = in.listFolder = dir.path();
        in.csvFileName = "data.csv";
        in.listEntries = {{"A.lst", true}, {"B.lst", true}};
        in.columns = test::all_columns();
        test::RecordingObserver observer;
        EXPECT_EQ(run_extraction(in, observer), RunOutcome::Done);
        EXPECT_EQ(read_file(dir.file("A.csv")),
                  tooMany ? crlf_lines({"h", "1," + manyUtf8, "4,¢", "5,￠"}) : crlf_lines(mixedLines));
        EXPECT_EQ(read_file(dir.file("B.csv")), crlf_lines({"h", "1," + manyUtf8, "2,〜", "4,¢"}));
    }
    auto manyTable = std::make_unique<ConditionList>();
    add_row(*manyTable, many);
    convert_conditions(*manyTable, Encoding::Utf8);
    EXPECT_TRUE(ConditionMatcher(*manyTable).reads_lowest_spelling());

    // The fast selection and the reference agree on random lines of such characters.
    const std::string alphabet[] = {"～", "〜", "¢", "￠", "\xE3\x80", "\x9C", "\xC2", "\xA2", "~", "A", "|"};
    expect_fast_selection_as_reference({.seed = 8160, .alphabet = alphabet, .encoding = Encoding::Utf8, .rows = 4,
                                        .lines = 40, .longestLine = 9, .convertedFromCp932 = true});
}

// first, then lines of ASCII up to byte `at`, where `last` starts, then "\r\n".
std::string ascii_then(const std::string& first, std::size_t at, const std::string& last) {
    std::string csv = first;
    const std::string line = "0123456789,abcdefghij\r\n";
    while (csv.size() + line.size() + 10 <= at) csv += line;
    csv += std::string(at - csv.size(), 'x');
    return csv + last + "\r\n";
}

// The encoding is told from the kEncodingSampleBytes (64 KiB) that begin at
// the CSV's first non-ASCII byte, wherever it stands, whether the CSV is a
// file or a pipe whose bytes come a few KiB at a time: the conditions then
// match only in the encoding told. A multi-byte character cut off at the
// sample's end counts as valid UTF-8; one cut off by the file's end does not.
TEST(Utf8Run, EncodingIsToldFromTheFirstNonAsciiBytesOfAFileOrAPipe) {
    constexpr std::size_t kSample = kEncodingSampleBytes;
    const std::string utf8Tokyo = "東京", utf8Yoshi = "𠮷";  // E6 9D B1 E4 BA AC, F0 A0 AE B7
    struct Case {
        const char* what;
        std::string csv, list;
        bool lastLineSelected;  // with the first line; no other line is
    };
    const Case cases[] = {
        {"CP932 after 64 KiB of ASCII is CP932",
         ascii_then("h\r\n", kSample + 10, kTokyo + "\xE6\x9D"), crlf_lines({kTokyo}), true},
        {"UTF-8 after 64 KiB of ASCII is UTF-8",
         ascii_then("h\r\n", kSample + 10, utf8Tokyo), crlf_lines({"東京"}), true},
        {"UTF-8 after 1 MiB of ASCII is UTF-8",
         ascii_then("h\r\n", std::size_t{1} << 20, utf8Tokyo), crlf_lines({"東京"}), true},
        {"UTF-8 whose first character ends the first 64 KiB is UTF-8",
         ascii_then("h\r\n", kSample - 3, utf8Tokyo), crlf_lines({"東京"}), true},
        {"UTF-8 first line, a character led by F0 cut off at the sample's end is UTF-8",
         ascii_then("名前\r\n", kSample - 2, utf8Yoshi), crlf_lines({"𠮷"}), true},
        {"UTF-8 first line, CP932 that ends the sample is CP932",
         ascii_then("名前\r\n", kSample - 4, kTokyo), crlf_lines({kTokyo}), true},
        {"UTF-8 first line, CP932 just after the sample is UTF-8",
         ascii_then("名前\r\n", kSample, kTokyo + ",1") + "東京\r\n", crlf_lines({"東京"}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string_view csv = c.csv;
        const std::size_t lastStart = csv.rfind("\r\n", csv.size() - 3) + 2;
        std::string output(csv.substr(0, csv.find("\r\n") + 2));
        if (c.lastLineSelected) output += csv.substr(lastStart);
        const long count = c.lastLineSelected ? 1 : 0;
        for (Source source : {Source::File, Source::Pipe}) {
            SCOPED_TRACE(source == Source::File ? "from a file" : "from a pipe");
            const RunResult r = run_over(c.csv, c.list, true, source);
            EXPECT_EQ(r.output, output);
            EXPECT_EQ(r.status, written("A.csv", count));
        }
    }
}

// Where the sample of the file's first non-ASCII bytes ends: a UTF-8
// character cut off there by the first 64 KiB, and a file whose last byte
// begins a UTF-8 character right at the 64 KiB mark.
TEST(Utf8Run, EncodingSampleEnds) {
    struct Case {
        std::string what;
        std::string csv, list;
        long count;  // the lines after the first that hold the list's one condition
    };
    std::vector<Case> cases;
    // 65,534 - k bytes of "a", CR LF, then 東京 starting k bytes before the 64 KiB mark.
    for (std::size_t k : {1, 2, 3}) {
        cases.push_back({"東 with " + std::to_string(k) + " byte(s) inside the first 64 KiB",
                         std::string(65534 - k, 'a') + "\r\n東京,x\r\ny,東京\r\n", crlf_lines({"東京"}), 2});
    }
    // "h", then lines of C3 A9 (ﾃｩ in CP932, é in UTF-8) up to n - 1 bytes,
    // then E3: a UTF-8 character the file's end cuts off.
    for (std::size_t n : {65535, 65536, 65539}) {
        std::string csv = "h\r\n";
        long count = 0;
        for (; csv.size() + 6 <= n - 1; ++count) csv += "\xC3\xA9,x\r\n";
        csv += std::string(n - 1 - csv.size(), 'a') + "\xE3";
        cases.push_back({"a file of " + std::to_string(n) + " bytes ending in E3", csv, "\xA9\r\n", count});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Source source : {Source::File, Source::Pipe}) {
            SCOPED_TRACE(source == Source::File ? "from a file" : "from a pipe");
            const RunResult r = run_over(c.csv, c.list, true, source);
            EXPECT_EQ(r.status, written("A.csv", c.count));
        }
    }
}

// A pipe is held in memory until its first non-ASCII byte only so far: past
// kEncodingHoldBytes of ASCII, the CSV takes the list file's encoding. A file
// is looked through to its first non-ASCII byte.
TEST(Utf8Run, PipeOfLongAsciiStartTakesTheListsEncoding) {
    const std::string csv = ascii_then("h\r\n", kEncodingHoldBytes + 10, "東京");
    struct Case {
        const char* what;
        std::string list;
        Source source;
        long count;
    };
    const Case cases[] = {
        {"UTF-8 list, file", crlf_lines({"東京"}), Source::File, 1},
        {"UTF-8 list, pipe", crlf_lines({"東京"}), Source::Pipe, 1},
        {"CP932 list, file", crlf_lines({kTokyo}), Source::File, 1},
        {"CP932 list, pipe: read as CP932", crlf_lines({kTokyo}), Source::Pipe, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_over(csv, c.list, true, c.source).status, written("A.csv", c.count));
    }
}

// UTF-8 lines are cut into characters on the bytes: a condition of bytes from
// inside a character never matches there, in the fast selection and the
// reference alike.
TEST(Utf8Run, FastSelectionMatchesTheReferenceInUtf8) {
    const std::string alphabet[] = {"東", "京", "\xE6", "\x9D", "\xB1", "A", ",", "|", "𠮷", "\x80", "ポ"};
    expect_fast_selection_as_reference({.seed = 77, .alphabet = alphabet, .encoding = Encoding::Utf8, .rows = 5, .lines = 50,
                                        .longestLine = 11});
    // 東 is E6 9D B1: its last two bytes are no character of their own.
    auto table = std::make_unique<ConditionList>();
    table->encoding = Encoding::Utf8;
    add_row(*table, "\x9D\xB1");
    EXPECT_FALSE(reference_selects(*table, "東京"));
    EXPECT_TRUE(reference_selects(*table, "\x9D\xB1"));
}

}  // namespace
}  // namespace tovrik
