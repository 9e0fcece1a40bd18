/*
 * Builds the status texts the form shows beyond the run's own, each paired with the byte range of
 * the first path it names, so a view can shorten the path before the words. with_path_place runs a
 * text maker with a path shower that remembers the first path it shows, then looks for that path
 * in the finished text. Each *_text function returns just the text of its *_line counterpart.
 */
#include "form/status_texts.h"

#include "extract/text/text_conversion.h"

namespace tovrik::form {

namespace {

// The text made by make, given the way to show a path, with the place of the
// path it shows (the first one, where the text holds it).
template <typename Make>
StatusLine with_path_place(char separator, const Make& make) {
    std::string shownPath;
    std::string text = make([&](const std::string& path) {
        std::string shown = display_path(path, separator);
        // Only the first path shown is kept; any later path in the same text gets no place.
        if (shownPath.empty()) shownPath = shown;
        return shown;
    });
    // find returns the first match, so if the words already hold the same characters before the
    // path, that earlier place is taken.
    const std::size_t at = shownPath.empty() ? std::string::npos : text.find(shownPath);
    // With no path shown, or none found, the range is [0, 0), which StatusLine reads as a text
    // naming no path.
    if (at == std::string::npos) return {std::move(text), 0, 0};
    return {std::move(text), at, at + shownPath.size()};
}

}  // namespace

StatusLine progress_line(const RunProgress& progress, char separator) {
    return with_path_place(separator, [&](const PathShower& show) { return tovrik::progress_text(progress, show); });
}

std::string progress_text(const RunProgress& progress, char separator) { return progress_line(progress, separator).text; }

StatusLine run_message_line(const RunMessage& message, char separator) {
    return with_path_place(separator, [&](const PathShower& show) { return status_text(message, show); });
}

std::string run_message_text(const RunMessage& message, char separator) {
    return run_message_line(message, separator).text;
}

StatusLine cannot_open_folder_line(const std::string& folder, char separator) {
    return with_path_place(separator, [&](const PathShower& show) { return "フォルダー " + show(folder) + " を開けません。"; });
}

std::string cannot_open_folder_text(const std::string& folder, char separator) {
    return cannot_open_folder_line(folder, separator).text;
}

std::string no_japanese_font_text() {
    return "No Japanese font is installed, so texts show as boxes: install fonts-ipafont-gothic or fonts-noto-cjk. "
           "日本語のフォントがありません。";
}

}  // namespace tovrik::form
