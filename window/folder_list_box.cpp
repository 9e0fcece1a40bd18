#include "window/folder_list_box.h"

#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <QTreeWidgetItemIterator>

namespace tovrik {

namespace {
constexpr int Folder_Role = Qt::UserRole;
}

bool folder_is_readable(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

FolderListBox::FolderListBox(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(10);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { emit folderOpened(folderOf(item)); });
}

QString FolderListBox::folderOf(const QTreeWidgetItem* item) {
    return item->data(0, Folder_Role).toString();
}

bool FolderListBox::setPath(const QString& folder, const QString& driveRoot) {
    const QString target = QDir::cleanPath(QDir(folder).absolutePath());
    if (target == path_ || !folder_is_readable(target)) {
        // The same folder again is no change; one that cannot be read leaves the list as it was.
        showCurrentFolder();
        return target == path_;
    }

    QDir dir(target);
    const QStringList subfolders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);

    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);

    // The chain from the drive root down to the current folder, each a child of the one before.
    const QString root = QDir::cleanPath(driveRoot);
    QStringList chain;
    for (QString step = target;; step = QFileInfo(step).path()) {
        chain.prepend(step);
        if (step == root || step == QDir::rootPath()) break;
    }
    QTreeWidgetItem* parentItem = nullptr;
    for (const QString& step : chain) {
        const QString name = parentItem ? QFileInfo(step).fileName() : step;
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(this);
        item->setText(0, name);
        item->setIcon(0, openIcon);
        item->setData(0, Folder_Role, step);
        parentItem = item;
    }
    for (const QString& name : subfolders) {
        auto* item = new QTreeWidgetItem(parentItem);
        item->setText(0, name);
        item->setIcon(0, closedIcon);
        item->setData(0, Folder_Role, dir.filePath(name));
    }
    expandAll();
    setCurrentItem(parentItem);
    scrollToItem(parentItem, QAbstractItemView::PositionAtTop);

    path_ = target;
    emit pathChanged(path_);
    return true;
}

void FolderListBox::showCurrentFolder() {
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if (folderOf(*it) == path_) {
            setCurrentItem(*it);
            return;
        }
    }
}

}  // namespace tovrik
