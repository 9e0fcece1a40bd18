/*
 * Shortens a path inside a QString to a width in pixels by handing the work to form's UTF-16
 * elision. The text is viewed as char16_t units, and each piece is measured by rebuilding it as a
 * QString and asking the font's horizontalAdvance. The result is converted back into a QString.
 * Both entry points pass "/" as the separator between a path's names.
 */
#include "window/path_elision.h"

#include "form/path_elision.h"

namespace tovrik::window {

namespace {

// The view points into qt's buffer, so it is valid only while qt lives unchanged, and its size
// counts UTF-16 units rather than characters.
std::u16string_view as_view(const QString& qt) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(qt.utf16()), static_cast<std::size_t>(qt.size()));
}

// The measure refers to metrics, so it may be used only while metrics lives, as it is inside
// elide_status_text's call.
form::TextWidth width_in(const QFontMetrics& metrics) {
    return [&metrics](std::u16string_view piece) {
        return metrics.horizontalAdvance(QString::fromUtf16(piece.data(), static_cast<qsizetype>(piece.size())));
    };
}

}  // namespace

// pathStart and pathEnd are QString indexes, that is, UTF-16 offsets, so they match positions in
// the view unchanged.
QString elide_status_text(const QString& text, qsizetype pathStart, qsizetype pathEnd, const QFontMetrics& metrics, int width) {
    const std::u16string shown = form::elide_status(as_view(text), static_cast<std::size_t>(pathStart),
                                                    static_cast<std::size_t>(pathEnd), u'/', width, width_in(metrics));
    return QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size()));
}

QString elide_path_in_text(const QString& text, const QFontMetrics& metrics, int width) {
    const auto as_view = [](const QString& qt) {
        return std::u16string_view(reinterpret_cast<const char16_t*>(qt.utf16()), static_cast<std::size_t>(qt.size()));
    };
    const std::u16string shown = form::elide_path(as_view(text), u'/', width, [&metrics](std::u16string_view piece) {
        return metrics.horizontalAdvance(QString::fromUtf16(piece.data(), static_cast<qsizetype>(piece.size())));
    });
    return QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size()));
}

}  // namespace tovrik::window
