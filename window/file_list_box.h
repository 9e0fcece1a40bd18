#pragma once
// File1 and File2: the plain files of one folder whose names match a pattern
// such as "*.csv", without regard to letter case, sorted by name the same way.
// Names are kept as the file system's bytes, so a file named in Shift JIS on
// Windows is listed (and shown decoded) and opened under its own name.

#include <QListWidget>
#include <QString>
#include <QStringList>

#include <string>

namespace tovrik {

class FileListBox : public QListWidget {
    Q_OBJECT
public:
    FileListBox(QString pattern, QAbstractItemView::SelectionMode mode, QWidget* parent = nullptr);

    QString path() const { return path_; }
    QString pattern() const { return pattern_; }

    // Lists the folder's matching files anew; nothing is chosen afterwards.
    // The list's selection signals stay quiet while it is rebuilt.
    void setPath(const QString& folder);

    // Every name in list order, and the chosen one (empty when none is chosen), as shown.
    QStringList names() const;
    QString chosenName() const;

    // The file system's own bytes of the name in a row, and of the chosen one.
    std::string fileName(int row) const;
    std::string chosenFileName() const;

private:
    QString pattern_;
    QString path_;
};

}  // namespace tovrik
