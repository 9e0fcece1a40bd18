#include "form/status_texts.h"

#include <algorithm>

#include "extract/text_conversion.h"

namespace tovrik::form {

std::string progress_text(const RunProgress& progress, char separator) {
    std::uint64_t percent = 0;
    if (progress.csvBytesTotal > 0) {
        percent = std::min<std::uint64_t>(100, progress.csvBytesRead * 100 / progress.csvBytesTotal);
    }
    return display_path(progress.listPath, separator) + " を処理中… " + std::to_string(percent) + "%";
}

std::string cannot_open_folder_text(const std::string& folder, char separator) {
    return "フォルダ " + display_path(folder, separator) + " を開けません。";
}

}  // namespace tovrik::form
