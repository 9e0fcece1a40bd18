#pragma once
// The path shortening of form/path_elision.h, measured with a Qt font: for the
// status line and the drive and folder lists.

#include <QFontMetrics>
#include <QString>

namespace tovrik::window {

// The text as it is when it fits the width, else shortened in its path's
// middle (form::elide_path, "/" separating the path's names).
QString elide_path_in_text(const QString& text, const QFontMetrics& metrics, int width);

// A status line whose path stands at [pathStart, pathEnd) of the text: its
// words stay whole, the path gives way first (form::elide_status).
QString elide_status_text(const QString& text, qsizetype pathStart, qsizetype pathEnd, const QFontMetrics& metrics, int width);

}  // namespace tovrik::window
