#pragma once
// Texts that hold a path (a status such as "/…/B.csvへ 1件　出力しました。", a
// drive's mount point) are shortened in the path's middle when they are wider
// than their place: the path's start, its last name and what the text says
// after it stay, which are the parts that tell one path from another.

#include <QFontMetrics>
#include <QString>

namespace tovrik {

// The text as it is when it fits the width. Otherwise the part between the
// path's first and last "/" loses characters from its middle for a "…"; when
// even "/…/" does not make it fit, the last name loses its start as well, so
// the end of the text stays whole as long as it fits by itself. A text with no
// "/" loses its middle.
QString elide_path_in_text(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace tovrik
