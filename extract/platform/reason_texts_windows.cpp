// extract/platform/reason_texts.h on Windows: the codes of winerror.h.

#include "extract/platform/reason_texts.h"

#include <windows.h>

namespace tovrik::platform {

// Maps a GetLastError code from winerror.h to a Japanese reason. Several codes share one text, and
// texts such as the ones for access denied or a full disk match those errno_reason_text gives.
std::string system_reason_text(unsigned long code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND: return "ファイルが見つかりません";
    case ERROR_PATH_NOT_FOUND: return "フォルダーが見つかりません";
    case ERROR_TOO_MANY_OPEN_FILES: return "開いているファイルが多すぎます";
    case ERROR_ACCESS_DENIED: return "アクセスが拒否されました";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "メモリが足りません";
    case ERROR_INVALID_DRIVE: return "ドライブが見つかりません";
    case ERROR_WRITE_PROTECT: return "書き込みが禁止されています";
    case ERROR_NOT_READY: return "ドライブの準備ができていません";
    case ERROR_CRC: return "データエラー（CRC）が発生しました";
    // Another program holds the file: a spreadsheet that shows an output or
    // the CSV, most often. The user can close it there and run again.
    case ERROR_SHARING_VIOLATION:
    // Lock violations and user-mapped files share the advice of a sharing violation.
    // replace_target turns an access denial on a file held open into ERROR_SHARING_VIOLATION so
    // that it reaches this text.
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return "他のプログラムが使用中です。閉じてから、もう一度開始して下さい";
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return "ディスクの空き容量が足りません";
    case ERROR_BAD_NETPATH: return "ネットワークパスが見つかりません";
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETNAME_DELETED: return "ネットワークの接続が切れました";
    case ERROR_BAD_NET_NAME: return "ネットワーク名が見つかりません";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "同じ名前のファイルがあります";
    // InputFile::read takes ERROR_BROKEN_PIPE as the end of input, so this text comes from other
    // calls, such as writes.
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return "読み手が閉じています";
    case ERROR_INVALID_NAME: return "名前に使えない文字があります";
    case ERROR_BAD_PATHNAME: return "パスが正しくありません";
    case ERROR_FILENAME_EXCED_RANGE: return "パスが長すぎます";
    case ERROR_DIRECTORY: return "フォルダー名が正しくありません";
    case ERROR_IO_DEVICE: return "入出力エラーが発生しました";
    case ERROR_FILE_CORRUPT: return "ファイルが壊れています";
    case ERROR_NO_SYSTEM_RESOURCES: return "システムの資源が足りません";
    // The prefix names Windows, which keeps this fallback apart from the errno one: a code of 87
    // gives the prefix then "87".
    default: {
        std::string text = "Windowsのエラー番号 ";
        text += std::to_string(code);
        return text;
    }
    }
}

}  // namespace tovrik::platform
