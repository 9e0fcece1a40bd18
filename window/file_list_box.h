#pragma once
// File1 and File2: the plain files of one folder whose names match a pattern
// such as "*.csv", without regard to letter case, sorted by name the same way.

#include <QListWidget>
#include <QString>
#include <QStringList>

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

    // Every name in list order, and the chosen one (empty when none is chosen).
    QStringList names() const;
    QString chosenName() const;

private:
    QString pattern_;
    QString path_;
};

}  // namespace tovrik
