#pragma once
// Drive1: chooses one of the browsable drives (mount points). The list is read
// again each time it drops down, so media mounted meanwhile show up.

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace tovrik {

class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(QString mountTablePath, QWidget* parent = nullptr);

    QString drive() const { return currentText(); }
    QStringList drives() const;

    // Shows the drive that holds the folder, without firing driveChosen.
    void showDriveOf(const QString& folder);

    void showPopup() override;

signals:
    // The user chose a drive in the list.
    void driveChosen(const QString& drive);

private:
    void reloadDrives();

    QString mountTablePath_;
};

}  // namespace tovrik
