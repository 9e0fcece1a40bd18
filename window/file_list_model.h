#pragma once
// The rows File1 and File2 show: the window's model's file entries
// (form/form1_model.h) as a Qt item model, each row's text and tool tip made
// only when the view asks for it, so that a folder of tens of thousands of
// files is shown at once and a change of choices costs nothing here (the
// choices are the view's selection).

#include <QAbstractListModel>
#include <QByteArray>

#include <vector>

#include "form/form1_model.h"

namespace tovrik::window {

class FileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The file system's bytes of a row's name (Qt::DisplayRole is its text as shown).
    static constexpr int FileNameRole = Qt::UserRole;

    using QAbstractListModel::QAbstractListModel;

    // The rows become these entries (a reset: views keep no row or selection).
    void setEntries(const std::vector<form::FileListEntry>& entries);
    // Whether the rows are these entries' names, in this order.
    bool showsNames(const std::vector<form::FileListEntry>& entries) const;
    const std::vector<form::FileListEntry>& entries() const { return entries_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<form::FileListEntry> entries_;  // a copy of the model's: their chosen flags are not kept up
};

}  // namespace tovrik::window
