/*
 * Maps an errno value to a fixed Japanese reason through one switch, with a numbered fallback for
 * any value it has no case for. On POSIX systems system_reason_text forwards its codes here, so
 * both kinds of cause read alike there.
 */
#include "extract/platform/reason_texts.h"

#include <cerrno>

namespace tovrik::platform {

std::string errno_reason_text(int err) {
    switch (err) {
    case ENOENT: return "ファイルが見つかりません";
    // EACCES and EPERM fall through to one text, so the reason alone does not tell them apart.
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
    // EBUSY has no return of its own and falls through to the ETXTBSY label, or straight to the
    // return where ETXTBSY is not defined.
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
    // EOVERFLOW gives the same text as EFBIG.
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
    // The fallback is a fixed prefix followed by the value in decimal: err 1234 gives the prefix
    // then "1234", and a negative value keeps its minus sign.
    default: {
        std::string text = "エラー番号 ";
        text += std::to_string(err);
        return text;
    }
    }
}

}  // namespace tovrik::platform
