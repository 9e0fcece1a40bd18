/*
 * Turns a path's bytes into the text the window shows: display_path decodes each name, and its
 * result is read as UTF-8.
 */
#include "window/file_name_display.h"

#include <string>
#include <string_view>

#include "extract/text/text_conversion.h"

namespace tovrik::window {

namespace {

std::string_view bytes_of(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString from_utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QString shown_path(const QByteArray& path) { return from_utf8(display_path(bytes_of(path))); }

}  // namespace tovrik::window
