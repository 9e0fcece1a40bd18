// The words of a run's messages: every status text and every reason, pinned
// here once. Elsewhere tests compare messages as data.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "extract/file_error.h"
#include "extract/run_message.h"

namespace tovrik {
namespace {

// Path rule given to status_text and progress_text: "/d/A.csv" becomes "[/d/A.csv]", so every
// expected text below shows exactly where the formatter put the path through the front end's rule.
std::string bracketed(const std::string& path) { return "[" + path + "]"; }

// Each case names only the fields its kind uses, by designated initializers; the rest keep their
// defaults. The Written cases show that the unconverted, rowsNotUsed and conditionsNotUsed notes
// are appended only where nonzero, in that order, after the count.
TEST(RunMessage, StatusTexts) {
    using Kind = RunMessage::Kind;
    // One ENOENT cause shared by CannotOpen, CannotRead and CannotCreate: their texts share the
    // reason and differ only in the verb the kind picks.
    const ErrorCause notFound = ErrorCause::errno_value(ENOENT);
    // The message to format and the exact text expected for it, compared byte for byte.
    const struct {
        RunMessage message;
        std::string text;
    } cases[] = {
        {{.kind = Kind::Written, .path = "/d/A.csv", .count = 12}, "[/d/A.csv]へ 12件　出力しました。"},
        {{.kind = Kind::Written, .path = "/d/A.csv", .count = 0, .unconverted = 2},
         "[/d/A.csv]へ 0件　出力しました。（CSVの文字コードにない文字を含む条件 2個は一致しません）"},
        // Counts past 2^31 (Windows' long has 32 bits).
        {{.kind = Kind::Written, .path = "/d/A.csv", .count = 2'147'483'653}, "[/d/A.csv]へ 2147483653件　出力しました。"},
        {{.kind = Kind::Written,
          .path = "/d/A.csv",
          .count = 5,
          .unconverted = 1,
          .rowsNotUsed = 9'700,
          .conditionsNotUsed = 3},
         "[/d/A.csv]へ 5件　出力しました。（CSVの文字コードにない文字を含む条件 1個は一致しません）"
         "（条件の行は300行までのため、残りの 9700行は使いませんでした）（条件は1行に10個までのため、3個は使いませんでした）"},
        {{.kind = Kind::NoCsvChosen}, "CSVファイルを指定して下さい。"},
        {{.kind = Kind::NoListChosen}, "リストファイルを指定して下さい。"},
        {{.kind = Kind::CannotOpen, .path = "/d/x.csv", .cause = notFound},
         "[/d/x.csv] を開けません（ファイルが見つかりません）。"},
        {{.kind = Kind::CannotRead, .path = "/d/x.csv", .cause = notFound},
         "[/d/x.csv] を読み込めません（ファイルが見つかりません）。"},
        {{.kind = Kind::CannotCreate, .path = "/d/A.csv", .cause = notFound},
         "[/d/A.csv] を作成できません（ファイルが見つかりません）。"},
        {{.kind = Kind::CannotWrite, .path = "/d/A.csv", .cause = ErrorCause::errno_value(ENOSPC)},
         "[/d/A.csv] に書き込めません（ディスクの空き容量が足りません）。"},
        {{.kind = Kind::NotAListFile, .path = "/d/A.txt"}, "[/d/A.txt] はリストファイル（.lst）ではありません。"},
        {{.kind = Kind::OutputIsTheCsv, .path = "/d/A$.csv"},
         "[/d/A$.csv] はCSVファイルそのものなので、出力しませんでした。"},
        {{.kind = Kind::CannotProcess, .path = "/d/A.lst", .cause = ErrorCause::out_of_memory()},
         "[/d/A.lst] を処理できません（メモリが足りません）。"},
        {{.kind = Kind::FileIsUtf16, .path = "/d/u.lst"},
         "[/d/u.lst] はUTF-16で書かれているため読めません。UTF-8かShift JISで保存して下さい。"},
    };
    // Every case goes through the bracketing rule, so each expected text starts with the bracketed
    // path.
    for (const auto& c : cases) EXPECT_EQ(status_text(c.message, bracketed), c.text);
    // Without a rule of its own, a front end gets the path's bytes as they are.
    const RunMessage read{.kind = Kind::CannotRead, .path = "/d/\x93\x8C.csv", .cause = ErrorCause::other("r")};
    // With no rule argument, the path's bytes appear unchanged, even bytes that are not UTF-8, and
    // an ErrorCause::other reason is its own text, here "r", unchanged.
    EXPECT_EQ(status_text(read), "/d/\x93\x8C.csv を読み込めません（r）。");
    // A FileError says the same.
    try {
        // Built from the same path and cause as the message above, so the thrown error can be
        // compared with it as data.
        throw_read_error(read.path, read.cause);
    } catch (const FileError& e) {
        // The exception carries a RunMessage equal to one built by hand, so callers that catch it
        // can report it like any other message.
        EXPECT_EQ(e.message(), read);
        // what() is the status text with no path rule, the same string as the bare status_text
        // call above.
        EXPECT_EQ(std::string(e.what()), status_text(read));
    }
}

// reason_text for every cause kind. Kinds without a code have fixed texts, other() passes its text
// through, and errno_value maps the runtime's codes. Several codes share one text, such as EACCES
// and EPERM, or EMFILE and ENFILE. A code not in the table, such as 12345, falls back to a text
// that shows the number.
TEST(RunMessage, Reasons) {
    using Kind = ErrorCause::Kind;
    // A cause and its expected reason. A const char* is enough since these are literals.
    const struct {
        ErrorCause cause;
        const char* text;
    } cases[] = {
        {{.kind = Kind::NotAFile}, "通常のファイルではありません"},
        {{.kind = Kind::Changed}, "実行中に変更されました"},
        {{.kind = Kind::SizeNotKnown}, "/proc などにある、サイズを前もって知ることができないシステムのファイルです"},
        {ErrorCause::other("what an exception said"), "what an exception said"},
        {ErrorCause::out_of_memory(), "メモリが足りません"},
        // The C and C++ runtime's errno values, on every system.
        {ErrorCause::errno_value(ENOENT), "ファイルが見つかりません"},
        {ErrorCause::errno_value(EACCES), "アクセスが拒否されました"},
        {ErrorCause::errno_value(EPERM), "アクセスが拒否されました"},
        {ErrorCause::errno_value(EISDIR), "フォルダーです"},
        {ErrorCause::errno_value(ENOTDIR), "パスの途中がフォルダーではありません"},
        {ErrorCause::errno_value(ENOSPC), "ディスクの空き容量が足りません"},
        {ErrorCause::errno_value(EFBIG), "ファイルが大きすぎます"},
        {ErrorCause::errno_value(EROFS), "読み取り専用のファイルシステムです"},
        {ErrorCause::errno_value(EIO), "入出力エラーが発生しました"},
        {ErrorCause::errno_value(ENAMETOOLONG), "パスが長すぎます"},
        {ErrorCause::errno_value(EMFILE), "開いているファイルが多すぎます"},
        {ErrorCause::errno_value(ENFILE), "開いているファイルが多すぎます"},
        {ErrorCause::errno_value(EBUSY), "ファイルが使用中です"},
        {ErrorCause::errno_value(ENOMEM), "メモリが足りません"},
        {ErrorCause::errno_value(EAGAIN), "システムの資源が一時的に足りません"},
        {ErrorCause::errno_value(EPIPE), "読み手が閉じています"},
        {ErrorCause::errno_value(ENXIO), "デバイスまたは接続先が見つかりません"},  // a FIFO without a reader
        {ErrorCause::errno_value(EBADF), "ファイルが開かれていません"},             // a closed standard output
        {ErrorCause::errno_value(EINVAL), "この操作はできません（無効な引数）"},
        {ErrorCause::errno_value(ENODEV), "この操作に対応していないデバイスです"},
        {ErrorCause::errno_value(EXDEV), "別のドライブへは移動できません"},
        {ErrorCause::errno_value(EEXIST), "同じ名前のファイルがあります"},
        {ErrorCause::errno_value(EMLINK), "リンクが多すぎます"},
        {ErrorCause::errno_value(ENOSYS), "この機能はシステムにありません"},
        {ErrorCause::errno_value(12345), "エラー番号 12345"},
#ifndef _WIN32
        {ErrorCause::errno_value(EDQUOT), "ディスクの使用量の上限を超えました"},
        {ErrorCause::errno_value(ELOOP), "シンボリックリンクが循環しています"},
        {ErrorCause::errno_value(ETXTBSY), "ファイルが使用中です"},
        {ErrorCause::errno_value(ENOTSUP), "この操作はサポートされていません"},
        {ErrorCause::errno_value(EOVERFLOW), "ファイルが大きすぎます"},
        {ErrorCause::errno_value(ETIMEDOUT), "接続がタイムアウトしました"},
        {ErrorCause::errno_value(ECONNRESET), "接続がリセットされました"},
        {ErrorCause::errno_value(ENOTCONN), "接続されていません"},
        {ErrorCause::errno_value(ENOBUFS), "バッファーが足りません"},
        {ErrorCause::errno_value(ESTALE), "ネットワーク上のファイルが無効になりました"},
        // The system's own codes are errno values here.
        {ErrorCause::system(ENOENT), "ファイルが見つかりません"},
        {ErrorCause::system(12345), "エラー番号 12345"},
#else
        // What GetLastError gives, by the program's own table.
        {ErrorCause::system(ERROR_FILE_NOT_FOUND), "ファイルが見つかりません"},
        {ErrorCause::system(ERROR_PATH_NOT_FOUND), "フォルダーが見つかりません"},
        {ErrorCause::system(ERROR_TOO_MANY_OPEN_FILES), "開いているファイルが多すぎます"},
        {ErrorCause::system(ERROR_ACCESS_DENIED), "アクセスが拒否されました"},
        {ErrorCause::system(ERROR_NOT_ENOUGH_MEMORY), "メモリが足りません"},
        {ErrorCause::system(ERROR_OUTOFMEMORY), "メモリが足りません"},
        {ErrorCause::system(ERROR_INVALID_DRIVE), "ドライブが見つかりません"},
        {ErrorCause::system(ERROR_WRITE_PROTECT), "書き込みが禁止されています"},
        {ErrorCause::system(ERROR_NOT_READY), "ドライブの準備ができていません"},
        {ErrorCause::system(ERROR_CRC), "データエラー（CRC）が発生しました"},
        {ErrorCause::system(ERROR_SHARING_VIOLATION), "他のプログラムが使用中です。閉じてから、もう一度開始して下さい"},
        {ErrorCause::system(ERROR_LOCK_VIOLATION), "他のプログラムが使用中です。閉じてから、もう一度開始して下さい"},
        {ErrorCause::system(ERROR_USER_MAPPED_FILE), "他のプログラムが使用中です。閉じてから、もう一度開始して下さい"},
        {ErrorCause::system(ERROR_HANDLE_DISK_FULL), "ディスクの空き容量が足りません"},
        {ErrorCause::system(ERROR_DISK_FULL), "ディスクの空き容量が足りません"},
        {ErrorCause::system(ERROR_BAD_NETPATH), "ネットワークパスが見つかりません"},
        {ErrorCause::system(ERROR_UNEXP_NET_ERR), "ネットワークの接続が切れました"},
        {ErrorCause::system(ERROR_NETNAME_DELETED), "ネットワークの接続が切れました"},
        {ErrorCause::system(ERROR_BAD_NET_NAME), "ネットワーク名が見つかりません"},
        {ErrorCause::system(ERROR_FILE_EXISTS), "同じ名前のファイルがあります"},
        {ErrorCause::system(ERROR_ALREADY_EXISTS), "同じ名前のファイルがあります"},
        {ErrorCause::system(ERROR_BROKEN_PIPE), "読み手が閉じています"},
        {ErrorCause::system(ERROR_NO_DATA), "読み手が閉じています"},
        {ErrorCause::system(ERROR_INVALID_NAME), "名前に使えない文字があります"},
        {ErrorCause::system(ERROR_BAD_PATHNAME), "パスが正しくありません"},
        {ErrorCause::system(ERROR_FILENAME_EXCED_RANGE), "パスが長すぎます"},
        {ErrorCause::system(ERROR_DIRECTORY), "フォルダー名が正しくありません"},
        {ErrorCause::system(ERROR_IO_DEVICE), "入出力エラーが発生しました"},
        {ErrorCause::system(ERROR_FILE_CORRUPT), "ファイルが壊れています"},
        {ErrorCause::system(ERROR_NO_SYSTEM_RESOURCES), "システムの資源が足りません"},
        {ErrorCause::system(99999), "Windowsのエラー番号 99999"},
#endif
    };
    // Several causes share one text, so a failure prints the kind as a number and the code, to
    // tell which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(reason_text(c.cause), c.text) << static_cast<int>(c.cause.kind) << " " << c.cause.code;
}

// Progress is read over total as a whole percent, cut down rather than rounded: 429 of 1000 shows
// 42%. It is held at 100% when more was read than the size known at the start (1500 of 1000). A
// total of 0 shows 0% while nothing is read, and the megabytes read once bytes arrive: 5 << 20
// bytes shows "5 MB".
TEST(RunMessage, ProgressTexts) {
    // Bytes read, bytes expected (0 where no size is known) and the figure the text should end
    // with.
    const struct {
        std::uint64_t read, total;
        const char* shown;
    } cases[] = {
        {0, 1000, "0%"},        {429, 1000, "42%"},  {1500, 1000, "100%"},  // a file that grew meanwhile
        {0, 0, "0%"},           // an empty file, or a pipe before its first bytes
        {std::uint64_t{5} << 20, 0, "5 MB"},  // a pipe: no size to share
    };
    // Each case is formatted twice: once for a pass that serves one list file and once for a pass
    // that serves eight, with the same figure at the end.
    for (const auto& c : cases) {
        // The designated initializer leaves the fourth field at its default, which gives the text
        // for one list file. The positional call below sets that field to 8, which adds the count
        // of list files to the text.
        EXPECT_EQ(progress_text({.listPath = "/d/A.lst", .csvBytesRead = c.read, .csvBytesTotal = c.total}, bracketed),
                  std::string("[/d/A.lst] を処理中… ") + c.shown);
        // A pass that serves several list files says how many.
        EXPECT_EQ(progress_text({"/d/A.lst", c.read, c.total, 8}, bracketed),
                  std::string("[/d/A.lst] など 8個のリストファイルを処理中… ") + c.shown);
    }
}

}  // namespace
}  // namespace tovrik
