#include "window/file_list_box.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>

#include <string>

#include "window/file_name_display.h"
#include "window/tool_tip_text.h"

namespace tovrik::window {

namespace {

constexpr int kFileNameRole = Qt::UserRole;

QByteArray bytes_of(const QListWidgetItem* item) {
    return item->data(kFileNameRole).toByteArray();
}

QString from_utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

FileListBox::FileListBox(QAbstractItemView::SelectionMode mode, QWidget* parent) : QListWidget(parent) {
    setSelectionMode(mode);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideMiddle);  // the start and the extension of a long name stay
}

QString FileListBox::path() const {
    return shown_path(folder_);
}

void FileListBox::showEntries(const QByteArray& folder, const std::vector<form::FileListEntry>& entries) {
    const QSignalBlocker quiet(this);
    const bool again = folder == folder_;
    const QByteArray current = again && currentItem() ? bytes_of(currentItem()) : QByteArray();
    const int scrolled = verticalScrollBar()->value();

    folder_ = folder;
    clear();
    for (const form::FileListEntry& file : entries) {
        auto* item = new QListWidgetItem(from_utf8(file.shown), this);
        item->setData(kFileNameRole, QByteArray::fromStdString(file.name));
        item->setToolTip(plain_tool_tip(item->text()));
    }
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* entry = item(row);
        if (again && bytes_of(entry) == current) setCurrentItem(entry, QItemSelectionModel::NoUpdate);
        entry->setSelected(entries[static_cast<std::size_t>(row)].chosen);
    }
    if (again) verticalScrollBar()->setValue(scrolled);
}

void FileListBox::focusInEvent(QFocusEvent* event) {
    const bool hadCurrent = currentIndex().isValid();
    QListWidget::focusInEvent(event);
    firstRowUnchosen_ = !hadCurrent && currentIndex().isValid() && selectedItems().isEmpty();
}

void FileListBox::keyPressEvent(QKeyEvent* event) {
    // With no row current, ↓ goes to the first one.
    const bool plainDown = event->key() == Qt::Key_Down && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (firstRowUnchosen_ && plainDown) selectionModel()->clearCurrentIndex();
    QListWidget::keyPressEvent(event);
}

void FileListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    firstRowUnchosen_ = false;
    QListWidget::currentChanged(current, previous);
}

void FileListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    firstRowUnchosen_ = false;
    QListWidget::selectionChanged(selected, deselected);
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

}  // namespace tovrik::window
