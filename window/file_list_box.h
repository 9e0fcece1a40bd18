#pragma once
// File1 and File2: the plain files of one folder whose names match a pattern
// such as "*.csv", without regard to letter case, sorted by name the same way.
// Names are kept as the file system's bytes, so a file named in Shift JIS on
// Windows is listed (and shown decoded) and opened under its own name.

#include <QByteArray>
#include <QListWidget>
#include <QString>
#include <QStringList>

#include <string>

namespace tovrik {

class FileListBox : public QListWidget {
    Q_OBJECT
public:
    FileListBox(QString pattern, QAbstractItemView::SelectionMode mode, QWidget* parent = nullptr);

    // The folder listed, as the file system names it and as shown.
    QByteArray folder() const { return folder_; }
    QString path() const;
    QString pattern() const { return pattern_; }

    // Lists the folder's matching files anew; nothing is chosen afterwards.
    // The list's selection signals stay quiet while it is rebuilt.
    void setFolder(const QByteArray& folder);

    // Lists the same folder again, for files made or removed meanwhile. The
    // files chosen stay chosen, the highlight and the scroll position stay, and
    // the selection signals stay quiet.
    void refresh();

    // Every name in list order, and the chosen one (empty when none is chosen), as shown.
    QStringList names() const;
    QString chosenName() const;

    // The file system's own bytes of the name in a row, and of the chosen one.
    std::string fileName(int row) const;
    std::string chosenFileName() const;

private:
    void fill();

    QString pattern_;
    QByteArray folder_;
};

}  // namespace tovrik
