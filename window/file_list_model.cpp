/*
 * Keeps a copy of the file entries and answers the view's queries row by row. Display text and
 * tool tip come from the entry's UTF-8 shown name, and FileNameRole gives the raw name bytes.
 */
#include "window/file_list_model.h"

#include <algorithm>

#include "window/tool_tip_text.h"

namespace tovrik::window {

void FileListModel::setEntries(const std::vector<form::FileListEntry>& entries) {
    // A full reset rather than row inserts and removals, so attached views drop every index and
    // their selection.
    beginResetModel();
    entries_ = entries;
    endResetModel();
}

bool FileListModel::showsNames(const std::vector<form::FileListEntry>& entries) const {
    // The four-iterator std::equal is false when the lengths differ, so a longer or shorter list
    // never counts as the same names.
    return std::equal(entries_.begin(), entries_.end(), entries.begin(), entries.end(),
                      [](const form::FileListEntry& a, const form::FileListEntry& b) { return a.name == b.name; });
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    // A row past the end, as an index from before a reset could name, gets an empty variant.
    if (!index.isValid() || index.row() >= static_cast<int>(entries_.size())) return {};
    const form::FileListEntry& entry = entries_[static_cast<std::size_t>(index.row())];
    const QString shown = QString::fromUtf8(entry.shown.data(), static_cast<qsizetype>(entry.shown.size()));
    switch (role) {
    case Qt::DisplayRole: return shown;
    case Qt::ToolTipRole: return plain_tool_tip(shown);
    case FileNameRole: return QByteArray::fromStdString(entry.name);
    default: return {};
    }
}

}  // namespace tovrik::window
