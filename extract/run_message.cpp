/*
 * Turns run messages, causes and progress into Japanese display text. reason_text picks the
 * wording for a cause and hands system and errno codes to the platform tables. status_text builds
 * one line per message kind, showing the path through the caller's PathShower or as raw bytes, and
 * appends the reason for failures. progress_text builds the progress line.
 */
#include "extract/run_message.h"

#include <cerrno>

#include "extract/limits.h"
#include "extract/platform/reason_texts.h"

namespace tovrik {

// Running out of memory is told through the errno table as ENOMEM.
ErrorCause ErrorCause::out_of_memory() { return errno_value(ENOMEM); }

std::string reason_text(const ErrorCause& cause) {
    using Kind = ErrorCause::Kind;
    switch (cause.kind) {
    case Kind::None: break;
    case Kind::System: return platform::system_reason_text(cause.code);
    case Kind::Errno: return platform::errno_reason_text(static_cast<int>(cause.code));
    case Kind::NotAFile: return "通常のファイルではありません";
    case Kind::Changed: return "実行中に変更されました";
    case Kind::SizeNotKnown: return "/proc などにある、サイズを前もって知ることができないシステムのファイルです";
    case Kind::Other: return cause.text;
    }
    // Kind::None gives an empty reason.
    return {};
}

std::string status_text(const RunMessage& m, const PathShower& showPath) {
    const std::string path = showPath ? showPath(m.path) : m.path;
    using Kind = RunMessage::Kind;
    switch (m.kind) {
    case Kind::Written: {
        std::string text = path + "へ" + " " + std::to_string(m.count) + "件　出力しました。";
        if (m.unconverted > 0)
            text += "（CSVの文字コードにない文字を含む条件 " + std::to_string(m.unconverted) + "個は一致しません）";
        if (m.rowsNotUsed > 0)
            text += "（条件の行は" + std::to_string(S_Max1) + "行までのため、残りの " + std::to_string(m.rowsNotUsed) +
                    "行は使いませんでした）";
        if (m.conditionsNotUsed > 0)
            text += "（条件は1行に" + std::to_string(S_Max2) + "個までのため、" + std::to_string(m.conditionsNotUsed) +
                    "個は使いませんでした）";
        // -1 means rows were not counted; 0 is still shown.
        if (m.rowsFoundNothing >= 0)
            text += "（該当する行のなかった条件の行 " + std::to_string(m.rowsFoundNothing) + "行）";
        return text;
    }
    case Kind::NoCsvChosen: return "CSVファイルを指定して下さい。";
    case Kind::NoListChosen: return "リストファイルを指定して下さい。";
    case Kind::CannotOpen: return path + " を開けません（" + reason_text(m.cause) + "）。";
    case Kind::CannotRead: return path + " を読み込めません（" + reason_text(m.cause) + "）。";
    case Kind::CannotCreate: return path + " を作成できません（" + reason_text(m.cause) + "）。";
    case Kind::CannotWrite: return path + " に書き込めません（" + reason_text(m.cause) + "）。";
    case Kind::NotAListFile: return path + " はリストファイル（.lst）ではありません。";
    case Kind::OutputIsTheCsv: return path + " はCSVファイルそのものなので、出力しませんでした。";
    case Kind::CannotProcess: return path + " を処理できません（" + reason_text(m.cause) + "）。";
    case Kind::ReportNameTaken:
        return path + " は出力するファイルと同じ名前のため、条件の行ごとの件数を書き出せません。";
    case Kind::FileIsUtf16: return path + " はUTF-16で書かれているため読めません。UTF-8かShift JISで保存して下さい。";
    }
    // A kind not matched above shows just the path.
    return path;
}

std::string progress_text(const RunProgress& p, const PathShower& showPath) {
    std::string text = showPath ? showPath(p.listPath) : p.listPath;
    text += p.listCount > 1 ? " など " + std::to_string(p.listCount) + "個のリストファイルを処理中… " : " を処理中… ";
    // Size unknown: shifting by 20 gives whole MiB, so 5,000,000 bytes shows "4 MB".
    if (p.csvBytesTotal == 0 && p.csvBytesRead > 0) return text + std::to_string(p.csvBytesRead >> 20) + " MB";
    // An unknown size with nothing read yet shows 0%; reading at or past the size shows 100%; 300
    // of 1200 bytes shows 25%.
    const std::uint64_t percent = p.csvBytesTotal == 0                ? 0
                                  : p.csvBytesRead >= p.csvBytesTotal ? 100
                                                                      : p.csvBytesRead * 100 / p.csvBytesTotal;
    return text + std::to_string(percent) + "%";
}

}  // namespace tovrik
