#include "window/folder_list_box.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

#include <QSignalBlocker>

#include <algorithm>

#include "window/file_name_display.h"
#include "window/path_elision.h"
#include "window/tool_tip_text.h"

namespace tovrik::window {

namespace {

constexpr int kFolderRole = Qt::UserRole;
constexpr int kShownFolderRole = Qt::UserRole + 1;
constexpr int kFullIndentation = 10;  // pixels a level, while the levels are few
constexpr int kLeastIndentation = 2;  // still shows the levels when they are many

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

}  // namespace

FolderListBox::FolderListBox(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(kFullIndentation);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A long name keeps its start and its end; its tool tip shows the whole path.
    setTextElideMode(Qt::ElideMiddle);
    setItemDelegate(new FolderEntryDelegate(this));
    connect(this, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { emit folderOpened(folderBytesOf(item)); });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (folderBytesOf(item) == folder_) emit currentFolderClicked();
    });
}

QString FolderListBox::path() const {
    return folder_.isEmpty() ? QString() : shown_path(folder_);
}

QString FolderListBox::folderOf(const QTreeWidgetItem* item) {
    return item->data(0, kShownFolderRole).toString();
}

QByteArray FolderListBox::folderBytesOf(const QTreeWidgetItem* item) {
    return item->data(0, kFolderRole).toByteArray();
}

void FolderListBox::showEntries(const QByteArray& folder, const std::vector<form::FolderListEntry>& entries, int currentRow) {
    const QSignalBlocker quiet(this);
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto text = [](const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); };

    // Each entry is a child of the last one a level above it.
    std::vector<QTreeWidgetItem*> levels;
    QTreeWidgetItem* current = nullptr;
    for (std::size_t row = 0; row < entries.size(); ++row) {
        const form::FolderListEntry& entry = entries[row];
        const auto level = static_cast<std::size_t>(entry.level);
        levels.resize(level);
        auto* item = level == 0 || levels.empty() ? new QTreeWidgetItem(this) : new QTreeWidgetItem(levels.back());
        const QString shown = text(entry.shownPath);
        item->setText(0, text(entry.text));
        item->setIcon(0, entry.open ? openIcon : closedIcon);
        item->setData(0, kFolderRole, QByteArray::fromStdString(entry.path));
        item->setData(0, kShownFolderRole, shown);
        item->setToolTip(0, plain_tool_tip(shown));
        levels.push_back(item);
        if (static_cast<int>(row) == currentRow) current = item;
    }
    depth_ = currentRow + 1;
    fitIndentation();
    expandAll();
    setCurrentItem(current);

    folder_ = folder;
    scrollCurrentFolderIntoView();
}

void FolderListBox::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    fitIndentation();
    scrollCurrentFolderIntoView();
}

void FolderListBox::fitIndentation() {
    // Deep folders indent less: all the levels together take a third of the width at most.
    const int room = (width() - 2 * frameWidth()) / 3;
    const int fitting = depth_ > 0 ? room / depth_ : kFullIndentation;
    setIndentation(std::clamp(fitting, kLeastIndentation, kFullIndentation));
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

}  // namespace tovrik::window
