#include "window/file_list_box.h"

#include <QFile>
#include <QSignalBlocker>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

#include "window/cp932_display.h"

namespace tovrik {

namespace {

constexpr int File_Name_Role = Qt::UserRole;

// A name as shown: UTF-8 where it is UTF-8, otherwise read as Shift JIS.
QString shown_name(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() == bytes) return text;
    return cp932_for_display(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool ends_with_ignoring_case(const QByteArray& name, const QByteArray& suffix) {
    return name.size() >= suffix.size() && name.right(suffix.size()).toLower() == suffix;
}

struct Entry {
    QString shown;
    QByteArray bytes;
};

}  // namespace

FileListBox::FileListBox(QString pattern, QAbstractItemView::SelectionMode mode, QWidget* parent)
    : QListWidget(parent), pattern_(std::move(pattern)) {
    setSelectionMode(mode);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void FileListBox::setPath(const QString& folder) {
    // The pattern is "*" and an extension, matched without regard to letter case.
    const QByteArray suffix = pattern_.mid(1).toLower().toUtf8();
    const QByteArray folderBytes = QFile::encodeName(folder);
    std::vector<Entry> files;
    if (DIR* dir = ::opendir(folderBytes.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name.startsWith('.') || !ends_with_ignoring_case(name, suffix)) continue;
            struct stat st {};
            if (::stat((folderBytes + '/' + name).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            files.push_back({shown_name(name), name});
        }
        ::closedir(dir);
    }
    // Letter case decides only between names that are otherwise equal, so the order is stable.
    std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) {
        const int order = a.shown.compare(b.shown, Qt::CaseInsensitive);
        if (order != 0) return order < 0;
        return a.shown != b.shown ? a.shown < b.shown : a.bytes < b.bytes;
    });

    const QSignalBlocker quiet(this);
    clear();
    for (const Entry& file : files) {
        auto* item = new QListWidgetItem(file.shown, this);
        item->setData(File_Name_Role, file.bytes);
    }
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

std::string FileListBox::fileName(int row) const {
    return item(row)->data(File_Name_Role).toByteArray().toStdString();
}

std::string FileListBox::chosenFileName() const {
    const QList<QListWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? std::string() : chosen.first()->data(File_Name_Role).toByteArray().toStdString();
}

}  // namespace tovrik
