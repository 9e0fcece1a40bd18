#include "extract/file_error.h"

#include <cerrno>

namespace tovrik {

std::string reason_text(int err) {
    switch (err) {
    case ENOENT: return "ファイルが見つかりません";
    case EACCES:
    case EPERM: return "アクセスが拒否されました";
    case EISDIR: return "フォルダーです";
    case ENOTDIR: return "パスの途中がフォルダーではありません";
    case ENOSPC: return "ディスクの空き容量が足りません";
#ifdef EDQUOT
    case EDQUOT: return "ディスクの使用量の上限を超えました";
#endif
    case EFBIG: return "ファイルが大きすぎます";
    case EROFS: return "読み取り専用のファイルシステムです";
    case EIO: return "入出力エラーが発生しました";
    case ENAMETOOLONG: return "パスが長すぎます";
#ifdef ELOOP
    case ELOOP: return "シンボリックリンクが循環しています";
#endif
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎます";
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return "ファイルが使用中です";
    case ENOMEM: return "メモリが足りません";
    case EAGAIN: return "システムの資源が一時的に足りません";
    case EPIPE: return "読み手が閉じています";
    // Rarer ones that a run can still meet: a device or FIFO without its other
    // end (ENXIO), standard output closed (EBADF), a file system that cannot do
    // what is asked (EINVAL, ENOTSUP), network file systems.
    case ENXIO: return "デバイスまたは接続先が見つかりません";
    case EBADF: return "ファイルが開かれていません";
    case EINVAL: return "この操作はできません（無効な引数）";
    case ENODEV: return "この操作に対応していないデバイスです";
    case EXDEV: return "別のドライブへは移動できません";
    case EEXIST: return "同じ名前のファイルがあります";
    case EMLINK: return "リンクが多すぎます";
    case ENOSYS: return "この機能はシステムにありません";
#ifdef ENOTSUP
    case ENOTSUP: return "この操作はサポートされていません";
#endif
#ifdef EOVERFLOW
    case EOVERFLOW: return "ファイルが大きすぎます";
#endif
#ifdef ETIMEDOUT
    case ETIMEDOUT: return "接続がタイムアウトしました";
#endif
#ifdef ECONNRESET
    case ECONNRESET: return "接続がリセットされました";
#endif
#ifdef ENOTCONN
    case ENOTCONN: return "接続されていません";
#endif
#ifdef ENOBUFS
    case ENOBUFS: return "バッファーが足りません";
#endif
#ifdef ESTALE
    case ESTALE: return "ネットワーク上のファイルが無効になりました";
#endif
    default: {
        std::string text = "エラー番号 ";
        text += std::to_string(err);
        return text;
    }
    }
}

std::string windows_reason_text(unsigned long code) {
    // The codes of winerror.h, so that the table is built and tested everywhere.
    switch (code) {
    case 2: return "ファイルが見つかりません";            // ERROR_FILE_NOT_FOUND
    case 3: return "フォルダーが見つかりません";          // ERROR_PATH_NOT_FOUND
    case 4: return "開いているファイルが多すぎます";      // ERROR_TOO_MANY_OPEN_FILES
    case 5: return "アクセスが拒否されました";            // ERROR_ACCESS_DENIED
    case 8:                                               // ERROR_NOT_ENOUGH_MEMORY
    case 14: return "メモリが足りません";                 // ERROR_OUTOFMEMORY
    case 15: return "ドライブが見つかりません";           // ERROR_INVALID_DRIVE
    case 19: return "書き込みが禁止されています";         // ERROR_WRITE_PROTECT
    case 21: return "ドライブの準備ができていません";     // ERROR_NOT_READY
    case 23: return "データエラー（CRC）が発生しました";  // ERROR_CRC
    case 32: return "別のプログラムが使用中です";         // ERROR_SHARING_VIOLATION
    case 33: return "ファイルの一部がロックされています"; // ERROR_LOCK_VIOLATION
    case 39:                                              // ERROR_HANDLE_DISK_FULL
    case 112: return "ディスクの空き容量が足りません";    // ERROR_DISK_FULL
    case 53: return "ネットワークパスが見つかりません";   // ERROR_BAD_NETPATH
    case 59:                                              // ERROR_UNEXP_NET_ERR
    case 64: return "ネットワークの接続が切れました";     // ERROR_NETNAME_DELETED
    case 67: return "ネットワーク名が見つかりません";     // ERROR_BAD_NET_NAME
    case 80:                                              // ERROR_FILE_EXISTS
    case 183: return "同じ名前のファイルがあります";      // ERROR_ALREADY_EXISTS
    case 109:                                             // ERROR_BROKEN_PIPE
    case 232: return "読み手が閉じています";              // ERROR_NO_DATA
    case 123: return "名前に使えない文字があります";      // ERROR_INVALID_NAME
    case 161: return "パスが正しくありません";            // ERROR_BAD_PATHNAME
    case 206: return "パスが長すぎます";                  // ERROR_FILENAME_EXCED_RANGE
    case 267: return "フォルダー名が正しくありません";    // ERROR_DIRECTORY
    case 1117: return "入出力エラーが発生しました";       // ERROR_IO_DEVICE
    case 1392: return "ファイルが壊れています";           // ERROR_FILE_CORRUPT
    case 1450: return "システムの資源が足りません";       // ERROR_NO_SYSTEM_RESOURCES
    default: {
        std::string text = "Windowsのエラー番号 ";
        text += std::to_string(code);
        return text;
    }
    }
}

std::string ErrorCause::text() const {
    return windows_ ? windows_reason_text(code_) : reason_text(static_cast<int>(code_));
}

void throw_open_error(const std::string& path, ErrorCause cause) {
    throw FileError({RunMessage::Kind::CannotOpen, path, 0, 0, cause.text()});
}

void throw_not_a_file_error(const std::string& path) {
    throw FileError({RunMessage::Kind::CannotOpen, path, 0, 0, "通常のファイルではありません"});
}

void throw_read_error(const std::string& path, ErrorCause cause) {
    throw FileError({RunMessage::Kind::CannotRead, path, 0, 0, cause.text()});
}

void throw_changed_error(const std::string& path) {
    throw FileError({RunMessage::Kind::CannotRead, path, 0, 0, "実行中に変更されました"});
}

void throw_create_error(const std::string& path, ErrorCause cause) {
    throw FileError({RunMessage::Kind::CannotCreate, path, 0, 0, cause.text()});
}

void throw_write_error(const std::string& path, ErrorCause cause) {
    throw FileError({RunMessage::Kind::CannotWrite, path, 0, 0, cause.text()});
}

}  // namespace tovrik
