#include "window/path_elision.h"

namespace tovrik {

namespace {
const QString Ellipsis = QStringLiteral("…");
}

QString elide_path_in_text(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    const qsizetype first = text.indexOf(QLatin1Char('/'));
    const qsizetype last = text.lastIndexOf(QLatin1Char('/'));
    if (first < 0) return metrics.elidedText(text, Qt::ElideMiddle, width);

    const QString head = text.left(first + 1);  // what comes before the path, and its first "/"
    const QString tail = text.mid(last);        // the last "/", the last name and the rest
    const int room = width - metrics.horizontalAdvance(head) - metrics.horizontalAdvance(tail);
    if (last > first && room >= metrics.horizontalAdvance(Ellipsis)) {
        const QString middle = text.mid(first + 1, last - first - 1);
        QString shortened = metrics.elidedText(middle, Qt::ElideMiddle, room);
        if (shortened == middle) shortened = Ellipsis;  // measured apart it may just fit; it did not together
        return head + shortened + tail;
    }
    // The last name itself is too long: it loses its start, the end of the text stays.
    const int rest = width - metrics.horizontalAdvance(head);
    if (rest <= metrics.horizontalAdvance(Ellipsis)) return metrics.elidedText(text, Qt::ElideLeft, width);
    return head + metrics.elidedText(text.mid(first + 1), Qt::ElideLeft, rest);
}

}  // namespace tovrik
