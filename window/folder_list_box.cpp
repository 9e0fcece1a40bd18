#include "window/folder_list_box.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

#include "window/file_name_display.h"
#include "window/file_system_path.h"
#include "window/path_elision.h"
#include "window/tool_tip_text.h"

namespace tovrik {

namespace {

constexpr int Folder_Role = Qt::UserRole;
constexpr int Shown_Folder_Role = Qt::UserRole + 1;
constexpr int Full_Indentation = 10;  // pixels a level, while the levels are few
constexpr int Least_Indentation = 2;  // still shows the levels when they are many

struct Subfolder {
    QString shown;
    QByteArray bytes;
};

// Draws an entry with its text shortened as a path is: the drive's root, a
// mount point such as /media/user/KINGSTON_USB, keeps its last name.
class FolderEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem entry = option;
        initStyleOption(&entry, index);
        const QWidget* view = entry.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        const QRect textRoom = style->subElementRect(QStyle::SE_ItemViewItemText, &entry, view);
        // The style keeps a margin inside the text's room; a few pixels cover it.
        entry.text = elide_path_in_text(entry.text, entry.fontMetrics, textRoom.width() - 6);
        style->drawControl(QStyle::CE_ItemViewItem, &entry, painter, view);
    }
};

// The subfolders of a folder that a user sees: hidden ones (".name") are left out.
std::vector<Subfolder> subfolders_of(const QByteArray& folder) {
    std::vector<Subfolder> found;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name.startsWith('.')) continue;
            struct stat st {};
            if (::stat(path_in_folder(folder, name).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
            found.push_back({shown_file_name(name), name});
        }
        ::closedir(dir);
    }
    // As the file lists sort: letter case decides only between names otherwise equal.
    std::sort(found.begin(), found.end(), [](const Subfolder& a, const Subfolder& b) {
        const int order = a.shown.compare(b.shown, Qt::CaseInsensitive);
        if (order != 0) return order < 0;
        return a.shown != b.shown ? a.shown < b.shown : a.bytes < b.bytes;
    });
    return found;
}

}  // namespace

FolderListBox::FolderListBox(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(Full_Indentation);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A long name keeps its start and its end; its tool tip shows the whole path.
    setTextElideMode(Qt::ElideMiddle);
    setItemDelegate(new FolderEntryDelegate(this));
    connect(this, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { emit folderOpened(folderBytesOf(item)); });
}

QString FolderListBox::path() const {
    return folder_.isEmpty() ? QString() : shown_path(folder_);
}

QString FolderListBox::folderOf(const QTreeWidgetItem* item) {
    return item->data(0, Shown_Folder_Role).toString();
}

QByteArray FolderListBox::folderBytesOf(const QTreeWidgetItem* item) {
    return item->data(0, Folder_Role).toByteArray();
}

bool FolderListBox::setFolder(const QByteArray& folder, const QByteArray& driveRoot) {
    const QByteArray target = clean_absolute_path(folder);
    if (target == folder_ || !folder_is_readable(target)) {
        // The same folder again is no change; one that cannot be read leaves the list as it was.
        showCurrentFolder();
        return target == folder_;
    }

    const std::vector<Subfolder> subfolders = subfolders_of(target);

    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto describe = [](QTreeWidgetItem* item, const QString& text, const QByteArray& path, const QIcon& icon) {
        const QString shown = shown_path(path);
        item->setText(0, text);
        item->setIcon(0, icon);
        item->setData(0, Folder_Role, path);
        item->setData(0, Shown_Folder_Role, shown);
        item->setToolTip(0, plain_tool_tip(shown));
    };

    // The chain from the drive root down to the current folder, each a child of the one before.
    const QByteArray root = clean_absolute_path(driveRoot);
    QList<QByteArray> chain;
    for (QByteArray step = target;; step = parent_folder(step)) {
        chain.prepend(step);
        if (step == root || step == "/") break;
    }
    QTreeWidgetItem* parentItem = nullptr;
    for (const QByteArray& step : chain) {
        const QString name = parentItem ? shown_file_name(last_name(step)) : shown_path(step);
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(this);
        describe(item, name, step, openIcon);
        parentItem = item;
    }
    for (const Subfolder& sub : subfolders) {
        describe(new QTreeWidgetItem(parentItem), sub.shown, path_in_folder(target, sub.bytes), closedIcon);
    }
    depth_ = static_cast<int>(chain.size());
    fitIndentation();
    expandAll();
    setCurrentItem(parentItem);

    folder_ = target;
    scrollCurrentFolderIntoView();
    emit pathChanged(folder_);
    return true;
}

void FolderListBox::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    fitIndentation();
    scrollCurrentFolderIntoView();
}

void FolderListBox::fitIndentation() {
    // Deep folders indent less: all the levels together take a third of the width at most.
    const int room = (width() - 2 * frameWidth()) / 3;
    const int fitting = depth_ > 0 ? room / depth_ : Full_Indentation;
    setIndentation(std::clamp(fitting, Least_Indentation, Full_Indentation));
}

void FolderListBox::scrollCurrentFolderIntoView() {
    // The current folder as low as it goes with its first subfolder still below
    // it, so as many of the folders above it as fit show too.
    QTreeWidgetItemIterator it(this);
    while (*it && folderBytesOf(*it) != folder_) ++it;
    QTreeWidgetItem* current = *it;
    if (!current) return;
    scrollToTop();
    scrollToItem(current->childCount() > 0 ? current->child(0) : current, QAbstractItemView::PositionAtBottom);
}

void FolderListBox::showCurrentFolder() {
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if (folderBytesOf(*it) == folder_) {
            setCurrentItem(*it);
            return;
        }
    }
}

}  // namespace tovrik
