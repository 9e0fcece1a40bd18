#pragma once
// Dir1: a classic folder list. It shows the folders from the drive's root down
// to the current folder, then the current folder's subfolders, each level
// indented further. Double-click or Enter on an entry makes it current.

#include <QString>
#include <QTreeWidget>

namespace tovrik {

class FolderListBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit FolderListBox(QWidget* parent = nullptr);

    QString path() const { return path_; }

    // Shows the folder below the given drive root and makes it current (firing
    // pathChanged). The folder already shown changes nothing; one that cannot
    // be read changes nothing either and gives false.
    bool setPath(const QString& folder, const QString& driveRoot);

    // The folder of an entry.
    static QString folderOf(const QTreeWidgetItem* item);

protected:
    // The levels show by indentation alone, without tree branches.
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

signals:
    void pathChanged(const QString& folder);
    // The user opened an entry; the owner decides whether it can be shown.
    void folderOpened(const QString& folder);

private:
    void showCurrentFolder();  // the highlight back on the current folder

    QString path_;
};

// Whether a folder can be listed: it exists, is a folder, and may be read and entered.
bool folder_is_readable(const QString& folder);

}  // namespace tovrik
