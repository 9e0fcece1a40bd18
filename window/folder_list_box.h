#pragma once
// Dir1: a classic folder list. It shows the folders from the drive's root down
// to the current folder, then the current folder's subfolders, each level
// indented further. Double-click or Enter on an entry makes it current.
// Folders are kept as the file system's bytes, so one named in Shift JIS is
// listed, shown decoded as the file lists show such names, and opened.

#include <QByteArray>
#include <QString>
#include <QTreeWidget>

namespace tovrik {

class FolderListBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit FolderListBox(QWidget* parent = nullptr);

    // The current folder, as the file system names it and as shown.
    QByteArray folder() const { return folder_; }
    QString path() const;

    // Shows the folder below the given drive root and makes it current (firing
    // pathChanged). The folder already shown changes nothing; one that cannot
    // be read changes nothing either and gives false.
    bool setFolder(const QByteArray& folder, const QByteArray& driveRoot);

    // The folder of an entry, as shown and as the file system names it.
    static QString folderOf(const QTreeWidgetItem* item);
    static QByteArray folderBytesOf(const QTreeWidgetItem* item);

protected:
    // The levels show by indentation alone, without tree branches.
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
    void resizeEvent(QResizeEvent* event) override;

signals:
    void pathChanged(const QByteArray& folder);
    // The user opened an entry; the owner decides whether it can be shown.
    void folderOpened(const QByteArray& folder);

private:
    void showCurrentFolder();  // the highlight back on the current folder
    void fitIndentation();
    void scrollCurrentFolderIntoView();

    QByteArray folder_;
    int depth_ = 0;  // levels below the drive root of the current folder's subfolders
};

}  // namespace tovrik
