/*
 * Shows one folder's entries in a list view over its own FileListModel and mirrors their chosen
 * flags as the view's selection. showEntries resets the rows, keeping the current row and scroll
 * position when the folder is unchanged, and showChoices rebuilds the selection as runs of rows.
 * Both block the view's signals, so only the user's changes leave through rangesChosen as row
 * ranges. firstRowUnchosen_ marks the first row Qt makes current on focus, so that a plain Down
 * chooses it.
 */
#include "window/file_list_box.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include "window/file_name_display.h"

namespace tovrik::window {

namespace {

// With one column, each selection range is one span of rows, so top and bottom are its first and
// last rows.
QList<QPair<int, int>> row_ranges(const QItemSelection& selection) {
    QList<QPair<int, int>> ranges;
    for (const QItemSelectionRange& range : selection) ranges.append({range.top(), range.bottom()});
    return ranges;
}

}  // namespace

FileListBox::FileListBox(QAbstractItemView::SelectionMode mode, QWidget* parent) : QListView(parent) {
    setModel(&rows_);
    setSelectionMode(mode);
    // Every row one line high: the view lays out tens of thousands of rows without measuring each.
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideMiddle);  // the start and the extension of a long name stay
}

QString FileListBox::path() const {
    return shown_path(folder_);
}

void FileListBox::showEntries(const QByteArray& folder, const std::vector<form::FileListEntry>& entries) {
    const QSignalBlocker quiet(this);
    const bool again = folder == folder_;
    const QModelIndex currentIndex = this->currentIndex();
    // The current row is remembered by its name bytes because the reset in setEntries drops every
    // index; a different folder starts with no current row.
    const QByteArray current = again && currentIndex.isValid() ? currentIndex.data(FileListModel::FileNameRole).toByteArray() : QByteArray();
    const int scrolled = verticalScrollBar()->value();

    folder_ = folder;
    rows_.setEntries(entries);
    if (!current.isEmpty()) {
        for (std::size_t row = 0; row < entries.size(); ++row) {
            if (QByteArray::fromStdString(entries[row].name) != current) continue;
            // NoUpdate makes the row current again without selecting it, so the selection comes
            // only from the chosen flags in showChoices.
            selectionModel()->setCurrentIndex(rows_.index(static_cast<int>(row)), QItemSelectionModel::NoUpdate);
            break;
        }
    }
    showChoices(entries);
    // The scroll position is put back only for the same folder; a new folder starts from the reset
    // view.
    if (again) verticalScrollBar()->setValue(scrolled);
}

void FileListBox::showChoices(const std::vector<form::FileListEntry>& entries) {
    const QSignalBlocker quiet(this);
    // The chosen rows as ranges: one selection call however many rows.
    QItemSelection chosen;
    // Flags 0,1,1,0,1 give two ranges, rows 1 to 2 and row 4 to 4; row jumps past each run once it
    // is added.
    for (std::size_t row = 0; row < entries.size();) {
        if (!entries[row].chosen) {
            ++row;
            continue;
        }
        std::size_t last = row;
        while (last + 1 < entries.size() && entries[last + 1].chosen) ++last;
        chosen.select(rows_.index(static_cast<int>(row)), rows_.index(static_cast<int>(last)));
        row = last + 1;
    }
    // ClearAndSelect with an empty selection unchooses every row, so entries with no chosen flag
    // clear the list's choices.
    selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
}

void FileListBox::focusInEvent(QFocusEvent* event) {
    const bool hadCurrent = currentIndex().isValid();
    QListView::focusInEvent(event);
    // The flag goes up only when taking the focus made a row current where there was none and
    // nothing is selected.
    firstRowUnchosen_ = !hadCurrent && currentIndex().isValid() && !selectionModel()->hasSelection();
}

void FileListBox::keyPressEvent(QKeyEvent* event) {
    // With no row current, ↓ goes to the first one.
    const bool plainDown = event->key() == Qt::Key_Down && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Clearing the current index makes the base handler move from no row, so the first row is
    // reached by this Down instead of being passed by.
    if (firstRowUnchosen_ && plainDown) selectionModel()->clearCurrentIndex();
    QListView::keyPressEvent(event);
}

void FileListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Any change of current row or of selection ends the first-row state.
    firstRowUnchosen_ = false;
    QListView::currentChanged(current, previous);
}

void FileListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    firstRowUnchosen_ = false;
    QListView::selectionChanged(selected, deselected);
    // A change with both sets empty emits nothing.
    if (!selected.isEmpty() || !deselected.isEmpty()) emit rangesChosen(row_ranges(selected), row_ranges(deselected));
}

QStringList FileListBox::names() const {
    QStringList all;
    for (int row = 0; row < rows_.rowCount(); ++row) all.append(rows_.index(row).data().toString());
    return all;
}

QStringList FileListBox::chosenNames() const {
    QStringList chosen;
    for (int row = 0; row < rows_.rowCount(); ++row) {
        // Each row is checked against the selection model, so the cost grows with the number of
        // rows, not the number of chosen ones.
        if (selectionModel()->isRowSelected(row)) chosen.append(rows_.index(row).data().toString());
    }
    return chosen;
}

QString FileListBox::chosenName() const {
    const QStringList chosen = chosenNames();
    return chosen.isEmpty() ? QString() : chosen.first();
}

QString FileListBox::currentName() const {
    return currentIndex().isValid() ? currentIndex().data().toString() : QString();
}

}  // namespace tovrik::window
