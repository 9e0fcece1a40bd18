#pragma once
// Dir1: a classic folder list. It draws the model's folder entries
// (form/form1_model.h): the folders from the drive's root down to the current
// folder, then the current folder's subfolders, each level indented further.
// Double-click or Enter on an entry asks for it to be made current; a click
// on the current folder asks for it to be read again.
// Folders are kept as the file system's bytes, so one named in Shift JIS is
// listed, shown decoded as the file lists show such names, and opened.

#include <QByteArray>
#include <QString>
#include <QTreeWidget>

#include <vector>

#include "form/form1_model.h"

namespace tovrik::window {

class FolderListBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit FolderListBox(QWidget* parent = nullptr);

    // The current folder, as the file system names it and as shown.
    QByteArray folder() const { return folder_; }
    QString path() const;

    // Shows the model's entries, the one in currentRow being the current folder.
    void showEntries(const QByteArray& folder, const std::vector<form::FolderListEntry>& entries, int currentRow);

    // The highlight back on the current folder.
    void showCurrentFolder();

    // The folder of an entry, as shown and as the file system names it.
    static QString folderOf(const QTreeWidgetItem* item);
    static QByteArray folderBytesOf(const QTreeWidgetItem* item);

protected:
    // The levels show by indentation alone, without tree branches.
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
    void resizeEvent(QResizeEvent* event) override;

signals:
    // The user opened an entry; the owner decides whether it can be shown.
    void folderOpened(const QByteArray& folder);
    // The user clicked the current (open) folder.
    void currentFolderClicked();

private:
    void fitIndentation();
    void scrollCurrentFolderIntoView();

    QByteArray folder_;
    int depth_ = 0;  // levels below the drive root of the current folder's subfolders
};

}  // namespace tovrik::window
