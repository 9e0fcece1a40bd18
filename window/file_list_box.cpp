#include "window/file_list_box.h"

#include <QDir>
#include <QSignalBlocker>

#include <algorithm>

namespace tovrik {

FileListBox::FileListBox(QString pattern, QAbstractItemView::SelectionMode mode, QWidget* parent)
    : QListWidget(parent), pattern_(std::move(pattern)) {
    setSelectionMode(mode);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void FileListBox::setPath(const QString& folder) {
    QDir dir(folder);
    dir.setNameFilters({pattern_});  // matched without regard to letter case
    QStringList files = dir.entryList(QDir::Files);
    // Letter case decides only between names that are otherwise equal, so the order is stable.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });

    const QSignalBlocker quiet(this);
    clear();
    addItems(files);
    path_ = folder;
}

QStringList FileListBox::names() const {
    QStringList all;
    for (int row = 0; row < count(); ++row) all.append(item(row)->text());
    return all;
}

QString FileListBox::chosenName() const {
    const QList<QListWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

}  // namespace tovrik
