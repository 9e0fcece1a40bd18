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
    case EDQUOT: return "ディスクの使用量の上限を超えました";
    case EFBIG: return "ファイルが大きすぎます";
    case EROFS: return "読み取り専用のファイルシステムです";
    case EIO: return "入出力エラーが発生しました";
    case ENAMETOOLONG: return "パスが長すぎます";
    case ELOOP: return "シンボリックリンクが循環しています";
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎます";
    case EBUSY:
    case ETXTBSY: return "ファイルが使用中です";
    case ENOMEM: return "メモリが足りません";
    case EAGAIN: return "システムの資源が一時的に足りません";
    case EPIPE: return "読み手が閉じています";
    default: {
        std::string text = "エラー番号 ";
        text += std::to_string(err);
        return text;
    }
    }
}

void throw_open_error(const std::string& path, int err) {
    throw FileError(path + " を開けません（" + reason_text(err) + "）。");
}

void throw_not_a_file_error(const std::string& path) {
    throw FileError(path + " を開けません（通常のファイルではありません）。");
}

void throw_read_error(const std::string& path, int err) {
    throw FileError(path + " を読み込めません（" + reason_text(err) + "）。");
}

void throw_create_error(const std::string& path, int err) {
    throw FileError(path + " を作成できません（" + reason_text(err) + "）。");
}

void throw_write_error(const std::string& path, int err) {
    throw FileError(path + " に書き込めません（" + reason_text(err) + "）。");
}

}  // namespace tovrik
