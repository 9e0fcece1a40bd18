#pragma once
// File1 and File2: draw the files of one folder that the window's model lists
// (form/form1_model.h), those whose names end in the model's extension (".csv", ".lst").
// Names are kept as the file system's bytes, so a file named in Shift JIS on
// Windows is listed (and shown decoded) and opened under its own name.

#include <QByteArray>
#include <QListWidget>
#include <QString>
#include <QStringList>

#include <vector>

#include "form/form1_model.h"

namespace tovrik::window {

class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QAbstractItemView::SelectionMode mode, QWidget* parent = nullptr);

    // The folder listed, as the file system names it and as shown.
    QByteArray folder() const { return folder_; }
    QString path() const;

    // Shows the model's entries of the folder, with their choices; the list's
    // selection signals stay quiet. The same folder again is the same list
    // listed anew, for files made or removed meanwhile: the highlight and the
    // scroll position stay.
    void showEntries(const QByteArray& folder, const std::vector<form::FileListEntry>& entries);

    // Every name in list order, and the chosen one (empty when none is chosen), as shown.
    QStringList names() const;
    QString chosenName() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    QByteArray folder_;
    // Taking the focus from the keyboard with no row current, the list makes
    // its first row current without choosing it; until the list changes, the
    // first ↓ chooses that row instead of passing it by.
    bool firstRowUnchosen_ = false;
};

}  // namespace tovrik::window
