#include "form/status_texts.h"

#include "extract/text/text_conversion.h"

namespace tovrik::form {

std::string progress_text(const RunProgress& progress, char separator) {
    return tovrik::progress_text(progress, [separator](const std::string& path) { return display_path(path, separator); });
}

std::string run_message_text(const RunMessage& message, char separator) {
    return status_text(message, [separator](const std::string& path) { return display_path(path, separator); });
}

std::string cannot_open_folder_text(const std::string& folder, char separator) {
    return "フォルダ " + display_path(folder, separator) + " を開けません。";
}

}  // namespace tovrik::form
