/*
 * Turns the tool's arguments into a CommandLine, which holds a help request, an error text, or one
 * RunInputs naming the CSV source and every list file. parse_command_line walks the arguments once
 * and takes option settings and operands in any order. It then checks the operands as a whole: the
 * first is the CSV ('-' for standard input, empty for none), and each one after it is a list file
 * that must end in .lst. Relative paths are made absolute against cwd, so with an empty cwd only
 * absolute paths are accepted. usage_text builds the help from the fixed text and the kFindOptions
 * table.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <optional>

#include "cli/console.h"
#include "cli/path_spelling.h"
#include "extract/find_options.h"

namespace tovrik::cli {

constexpr std::string_view kUsageStart =
    "使い方: tovrik-extract [--no-header] [--columns 列] [--encoding 文字コード] [検索オプション] CSVファイル [リストファイル ...]\n"
    "        tovrik-extract [--no-header] [--columns 列] [--encoding 文字コード] [検索オプション] - リストファイル ...\n"
    "Usage:  tovrik-extract [--no-header] [--columns COLS] [--encoding ENC] [FIND OPTIONS] CSV [LIST ...]\n"
    "        tovrik-extract [--no-header] [--columns COLS] [--encoding ENC] [FIND OPTIONS] - LIST ...\n"
    "\n"
    "リストファイルごとに、その行のどれかの条件をすべて含むCSVの行を、選んだ列だけにして\n"
    "リストファイルと同じフォルダーの「リストファイル名.csv」に書き出します（それがCSVファイル\n"
    "そのものなら「リストファイル名$.csv」）。ファイルはShift JIS（CP932）かUTF-8で、ファイルごとに\n"
    "先頭から見分けます。\n"
    "For every list file, writes the CSV lines that hold all the conditions of at least one of\n"
    "its rows, cut down to the chosen columns, to the list file's name with .csv for .lst,\n"
    "beside it (\"$.csv\" when that would be the CSV itself). Files are Shift JIS (CP932) or\n"
    "UTF-8, told apart by each file's start.\n"
    "\n"
    "  CSV             CSVファイルのパス。空文字列はCSVファイルを選んでいないことを表します。\n"
    "                  Path of the CSV file; an empty string means no CSV file is chosen.\n"
    "                  - は標準入力です（一度だけ読み、すべてのリストファイルに使います）。\n"
    "                  - is standard input (read once, for every list file).\n"
    "  LIST            条件リストファイル（.lst）のパス。CSVを一度読む間にすべてを処理し、\n"
    "                  結果を書いた順に表示します。\n"
    "                  Path of a condition list file (.lst); all are served by one read of\n"
    "                  the CSV and told in the order given.\n"
    "  --no-header     CSVの1行目を無条件に書き出しません（既定では書き出します）。\n"
    "                  Do not write the CSV's first line unconditionally (it is by default).\n"
    "  --columns COLS  書き出す列: 0から43の番号と範囲をコンマで区切って（0,2,5-7）、\n"
    "                  all（0-43）または none。省略時はCSVの1行目にある列すべて。\n"
    "                  Columns to write: indices 0 to 43 and ranges, comma-separated\n"
    "                  (0,2,5-7), all (0-43) or none. Default: every column the CSV's\n"
    "                  first line names.\n"
    "  --encoding ENC  CSVとリストファイルの文字コードを見分けずに決めます: cp932、utf-8 または\n"
    "                  auto（既定、ファイルごとに見分けます）。\n"
    "                  The encoding of the CSV and the list files instead of telling it\n"
    "                  from each file: cp932, utf-8 or auto (the default).\n";

constexpr std::string_view kUsageHelp = "  --help          この説明を表示します。 Show this help.\n";

// The exit-status part differs by platform: on Windows it lists console stop events, elsewhere
// signals.
constexpr std::string_view kUsageEnd =
    "\n"
    "状態のメッセージを1行ずつ標準出力に表示します。終了コード: 0 すべてのリストファイルを\n"
    "処理した、1 CSVファイルまたはリストファイルの指定がない、ファイルの読み書きに失敗した、\n"
    "または状態のメッセージを書き出せなかった、2 引数の誤り、"
#ifdef _WIN32
    "130 Ctrl+CかCtrl+Breakで中断した、\n"
    "129 コンソールのウィンドウを閉じて中断した（どちらも書きかけの一時ファイルは消します）。\n"
    "ファイル名の * と ? は、一致するファイルの名前を順に並べたものになります（一致するものが\n"
    "なければそのまま）。\n"
    "Status messages are printed on standard output, one a line. Exit status: 0 every list\n"
    "file was handled; 1 no CSV or list file given, a file could not be read or written, or\n"
    "the status messages could not be written; 2 wrong arguments; 130 stopped by Ctrl+C or\n"
    "Ctrl+Break, 129 by closing the console window (the temporary file being written is\n"
    "removed). * and ? in a file name stand for the names of the files they match, sorted\n"
    "(a name that matches none is taken as it is).\n";
#else
    "129/130/143 SIGHUP/SIGINT/\n"
    "SIGTERMで中断した（書きかけの一時ファイルは消します）。\n"
    "Status messages are printed on standard output, one a line. Exit status: 0 every list\n"
    "file was handled; 1 no CSV or list file given, a file could not be read or written, or\n"
    "the status messages could not be written; 2 wrong arguments; 129/130/143 stopped by\n"
    "SIGHUP/SIGINT/SIGTERM (the temporary file being written is removed).\n";
#endif

// Built on the first call and kept in a function-local static, so later calls return the same
// string. Each find option's flag is padded to at least 16 characters, with at least one space.
// After the two-space indent its Japanese help then starts at column 18, where the English line's
// 18 spaces put its text. A 10-character flag gets 6 spaces; a flag of 16 or more characters gets
// one space and pushes its text further right.
const std::string& usage_text() {
    static const std::string text = [] {
        std::string all = std::string(kUsageStart) + std::string(kUsageHelp);
        all += "\n検索オプション（既定ではすべてオフです）: Find options (all off by default):\n";
        for (const FindOptionInfo& option : kFindOptions) {
            std::string flag(option.flag);
            flag.resize(std::max<std::size_t>(flag.size() + 1, 16), ' ');
            all += "  " + flag + std::string(option.helpJa) + "\n";
            all += std::string(18, ' ') + std::string(option.helpEn) + "\n";
        }
        return all + std::string(kUsageEnd);
    }();
    return text;
}

// Set as csvFileName for a run that reads the CSV from descriptor 0.
const char* const kStdinName = "標準入力";

namespace {

// Accepts only a whole decimal number from 0 to Km_Max. Empty text, trailing characters ("3x") and
// values outside that range or outside int all give false.
bool parse_index(std::string_view text, int& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 0 && value <= Km_Max;
}

// Fixes the native path style and lets is_plain_folder decide when a '..' may be resolved by its
// spelling alone.
std::string absolute_path(const std::string& path, const std::string& cwd) {
    return cli::absolute_path(path, cwd, kNativePathStyle, is_plain_folder);
}

void split_path(const std::string& path, std::string& folder, std::string& name) {
    cli::split_path(path, folder, name, kNativePathStyle);
}

// Exact match only, so a find option written as '--flag=VALUE' is reported as unknown.
const FindOptionInfo* find_option(const std::string& arg) {
    for (const FindOptionInfo& option : kFindOptions)
        if (arg == option.flag) return &option;
    return nullptr;
}

}  // namespace

// Starts from an empty selection, so a later --columns replaces an earlier one rather than adding
// to it. Each comma-separated item is one index or a 'from-to' range whose from is not above its
// to; '0,2,5-7' sets 0, 2, 5, 6 and 7. An empty item (from a trailing comma or ',,'), a range
// missing an end ('3-', '-3') or a reversed range ('7-5') fails. On failure the selection keeps
// what the earlier items set.
bool parse_columns(const std::string& text, ColumnSelection& columns) {
    columns = ColumnSelection{};
    if (text == "none") return true;
    if (text == "all") {
        columns.fill(true);
        return true;
    }
    std::string_view rest = text;
    for (;;) {
        std::size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        std::size_t dash = item.find('-');
        int from = 0, to = 0;
        if (dash == std::string_view::npos) {
            if (!parse_index(item, from)) return false;
            to = from;
        } else if (!parse_index(item.substr(0, dash), from) || !parse_index(item.substr(dash + 1), to) ||
                   from > to) {
            return false;
        }
        for (int c = from; c <= to; ++c) columns[c] = true;
        if (comma == std::string_view::npos) return true;
        rest.remove_prefix(comma + 1);
    }
}

// Returns at the first error or help request. A --help after a bad option is never reached, while
// one before it wins. Options that take a value keep the last value given.
CommandLine parse_command_line(const std::vector<std::string>& args, const std::string& cwd) {
    CommandLine result;
    bool header = true;
    bool columnsGiven = false;
    ColumnSelection columns{};
    std::vector<std::string> operands;
    bool optionsEnded = false;
    std::optional<Encoding> encoding;
    FindOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The value of "--name VALUE" or "--name=VALUE"; false, with the error set, when it is missing.
        auto option_value = [&](const std::string& name, const std::string& what, std::string& value) {
            // Only reached for the exact name or the name followed by '=', so a longer argument is
            // '--name=VALUE'. '--columns=0,2' gives '0,2', and '--columns=' gives an empty value
            // that the parsers then reject.
            if (arg.size() > name.size()) {
                value = arg.substr(name.size() + 1);
                return true;
            }
            if (i + 1 == args.size()) {
                result.error = name + " の後に" + what + "の指定がありません。 " + name + " needs a value.";
                return false;
            }
            // The next argument is taken as it is, even when it starts with '-'. Advancing i keeps
            // the loop from reading it again as an option or operand.
            value = args[++i];
            return true;
        };
        // An argument is an operand after '--', when it is empty (the CSV left unchosen), when it
        // is '-' (standard input), or when it does not start with '-'. Empty and '-' skip wildcard
        // expansion.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            // On Windows "*.lst" stands for the list files it matches, as the shell gives them elsewhere.
            for (std::string& operand : arg.empty() || arg == "-" ? std::vector<std::string>{arg}
                                                                   : expand_wildcards(arg, cwd))
                operands.push_back(std::move(operand));
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            result.help = true;
            return result;
        } else if (arg == "--no-header") {
            header = false;
        } else if (const FindOptionInfo* option = find_option(arg)) {
            // Each find option names a bool member of FindOptions through a pointer-to-member, and
            // the command line can only switch it on.
            options.*(option->member) = true;
        } else if (arg == "--encoding" || arg.rfind("--encoding=", 0) == 0) {
            std::string value;
            if (!option_value("--encoding", "文字コード", value)) return result;
            // Only ASCII letters are lowered, so 'UTF-8' and 'Sjis' match while any other byte is
            // compared as given.
            std::string lower = value;
            for (char& ch : lower)
                if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
            if (lower == "cp932" || lower == "shift_jis" || lower == "sjis") encoding = Encoding::Cp932;
            else if (lower == "utf-8" || lower == "utf8") encoding = Encoding::Utf8;
            else if (lower == "auto") encoding.reset();
            else {
                result.error = "文字コードの指定が正しくありません: " + value + " (The encoding must be cp932, utf-8 or auto.)";
                return result;
            }
        } else if (arg == "--columns" || arg.rfind("--columns=", 0) == 0) {
            std::string value;
            if (!option_value("--columns", "列", value)) return result;
            if (!parse_columns(value, columns)) {
                result.error = "列の指定が正しくありません: " + value + " (Columns must be 0-43, ranges, all or none.)";
                return result;
            }
            columnsGiven = true;
        } else {
            result.error = "不明なオプションです: " + arg + " (unknown option)";
            return result;
        }
    }
    // Not even an empty CSV operand was given.
    if (operands.empty()) {
        result.error = "CSVファイルが指定されていません。 The CSV argument is missing.";
        return result;
    }

    // Only the first operand can stand for standard input; a later '-' goes through the list-file
    // checks like any other path.
    const bool csvFromStdin = operands[0] == "-";
    for (std::size_t i = csvFromStdin ? 1 : 0; i < operands.size(); ++i) {
        const std::string& operand = operands[i];
        // Checked before any path is resolved, so no relative path is joined to an empty cwd.
        // Empty operands are exempt.
        if (!operand.empty() && !is_absolute(operand, kNativePathStyle) && cwd.empty()) {
            result.error = "現在のフォルダーが分からないため、相対パスは使えません: " + operand +
                           " (The current folder cannot be told; give absolute paths.)";
            return result;
        }
    }

    RunInputs base;
    base.headerOption = header;
    base.options = options;
    base.encoding = encoding;
    // Without --columns, the columns the window would tick on choosing the
    // CSV: those its first line names, taken from the line the pass reads.
    base.columns = columns;
    // The columns come from the CSV's first line only when --columns was absent, so an explicit
    // 'none' stays an empty selection.
    base.columnsFromFirstLine = !columnsGiven;
    if (csvFromStdin) {
        base.csvFd = 0;  // standard input
        base.csvFileName = kStdinName;
    } else if (!operands[0].empty()) {
        // The CSV path is made absolute, then split into the folder and file name the run uses.
        split_path(absolute_path(operands[0], cwd), base.csvFolder, base.csvFileName);
    } else {
        // No CSV chosen: the run gets only the current folder.
        base.csvFolder = cwd;
    }

    result.run = base;
    result.run.listFolder = cwd;  // a run without list files says so
    for (std::size_t i = 1; i < operands.size(); ++i) {
        std::string path = absolute_path(operands[i], cwd);
        // The extension is checked on the absolute path, but the error quotes the argument as it
        // was given.
        if (!has_list_extension(path)) {
            result.error = "リストファイルの拡張子は .lst です: " + operands[i] + " (A list file must end in .lst.)";
            return result;
        }
        // Every list named on the command line is selected for the run and kept in the order
        // given.
        ListEntry entry{.chosen = true};
        split_path(path, entry.folder, entry.name);
        result.run.listEntries.push_back(std::move(entry));
    }
    return result;
}

}  // namespace tovrik::cli
