#include "window/file_name_display.h"

#include <string_view>

#include "window/cp932_display.h"

namespace tovrik {

QString shown_file_name(const QByteArray& name) {
    QString text = QString::fromUtf8(name);
    if (text.toUtf8() == name) return text;
    return cp932_for_display(std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
}

QString shown_path(const QByteArray& path) {
    QString shown;
    qsizetype start = 0;
    while (start <= path.size()) {
        qsizetype slash = path.indexOf('/', start);
        if (slash < 0) slash = path.size();
        shown += shown_file_name(path.mid(start, slash - start));
        if (slash < path.size()) shown += QLatin1Char('/');
        start = slash + 1;
    }
    return shown;
}

}  // namespace tovrik
