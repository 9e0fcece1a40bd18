#pragma once
// File1 and File2: draw the files of one folder that the window's model lists
// (form/form1_model.h), those whose names end in the model's extension (".csv", ".lst").
// Names are kept as the file system's bytes, so a file named in Shift JIS on
// Windows is listed (and shown decoded) and opened under its own name.
// A list view over FileListModel: the user's choices are the view's
// selection, passed on as the ranges that changed, so that Ctrl+A or
// Shift+End on tens of thousands of rows is one range, not one row each.

#include <QByteArray>
#include <QListView>
#include <QString>
#include <QStringList>

#include <vector>

#include "form/form1_model.h"
#include "window/file_list_model.h"

namespace tovrik::window {

class FileListBox : public QListView {
    Q_OBJECT
public:
    explicit FileListBox(QAbstractItemView::SelectionMode mode, QWidget* parent = nullptr);

    // The folder listed, as the file system names it and as shown.
    QByteArray folder() const { return folder_; }
    QString path() const;

    // Shows the model's entries of the folder, with their choices; the list's
    // signals stay quiet. The same folder again is the same list listed anew,
    // for files made or removed meanwhile: the row with the focus mark and the
    // scroll position stay.
    void showEntries(const QByteArray& folder, const std::vector<form::FileListEntry>& entries);
    // Shows the entries' choices alone, the rows being the same (quietly too).
    void showChoices(const std::vector<form::FileListEntry>& entries);

    // Every name in list order, the chosen ones, the first chosen (empty when
    // none is chosen) and the one with the focus mark, as shown.
    QStringList names() const;
    QStringList chosenNames() const;
    QString chosenName() const;
    QString currentName() const;

signals:
    // The user chose or unchose rows: each range first to last.
    void rangesChosen(const QList<QPair<int, int>>& chosen, const QList<QPair<int, int>>& unchosen);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    FileListModel rows_;
    QByteArray folder_;
    // Taking the focus from the keyboard with no row current, the list makes
    // its first row current without choosing it; until the list changes, the
    // first ↓ chooses that row instead of passing it by.
    bool firstRowUnchosen_ = false;
};

}  // namespace tovrik::window
