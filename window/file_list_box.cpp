#include "window/file_list_box.h"

#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

#include "window/file_name_display.h"
#include "window/file_system_path.h"
#include "window/tool_tip_text.h"

namespace tovrik {

namespace {

constexpr int File_Name_Role = Qt::UserRole;

bool ends_with_ignoring_case(const QByteArray& name, const QByteArray& suffix) {
    return name.size() >= suffix.size() && name.right(suffix.size()).toLower() == suffix;
}

struct Entry {
    QString shown;
    QByteArray bytes;
};

QByteArray bytes_of(const QListWidgetItem* item) {
    return item->data(File_Name_Role).toByteArray();
}

}  // namespace

FileListBox::FileListBox(QString pattern, QAbstractItemView::SelectionMode mode, QWidget* parent)
    : QListWidget(parent), pattern_(std::move(pattern)) {
    setSelectionMode(mode);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideMiddle);  // the start and the extension of a long name stay
}

QString FileListBox::path() const {
    return shown_path(folder_);
}

void FileListBox::setFolder(const QByteArray& folder) {
    const QSignalBlocker quiet(this);
    folder_ = folder;
    fill();
}

void FileListBox::refresh() {
    const QSignalBlocker quiet(this);
    QSet<QByteArray> chosen;
    for (const QListWidgetItem* item : selectedItems()) chosen.insert(bytes_of(item));
    const QByteArray current = currentItem() ? bytes_of(currentItem()) : QByteArray();
    const int scrolled = verticalScrollBar()->value();

    fill();

    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* entry = item(row);
        const QByteArray name = bytes_of(entry);
        if (name == current) setCurrentItem(entry, QItemSelectionModel::NoUpdate);
        entry->setSelected(chosen.contains(name));
    }
    verticalScrollBar()->setValue(scrolled);
}

void FileListBox::fill() {
    // The pattern is "*" and an extension, matched without regard to letter case.
    const QByteArray suffix = pattern_.mid(1).toLower().toUtf8();
    std::vector<Entry> files;
    if (DIR* dir = ::opendir(folder_.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name.startsWith('.') || !ends_with_ignoring_case(name, suffix)) continue;
            struct stat st {};
            if (::stat(path_in_folder(folder_, name).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            files.push_back({shown_file_name(name), name});
        }
        ::closedir(dir);
    }
    // Letter case decides only between names that are otherwise equal, so the order is stable.
    std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) {
        const int order = a.shown.compare(b.shown, Qt::CaseInsensitive);
        if (order != 0) return order < 0;
        return a.shown != b.shown ? a.shown < b.shown : a.bytes < b.bytes;
    });

    clear();
    for (const Entry& file : files) {
        auto* item = new QListWidgetItem(file.shown, this);
        item->setData(File_Name_Role, file.bytes);
        item->setToolTip(plain_tool_tip(file.shown));
    }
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
    return bytes_of(item(row)).toStdString();
}

std::string FileListBox::chosenFileName() const {
    const QList<QListWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? std::string() : bytes_of(chosen.first()).toStdString();
}

}  // namespace tovrik
