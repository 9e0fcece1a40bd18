#pragma once
// Drive1: chooses one of the browsable drives (mount points). The list is read
// again each time it drops down, so media mounted meanwhile show up. A mount
// point too long for the closed box is shortened in its middle, keeping its
// last name, and shows whole in the tool tip and in the list, which is as wide
// as its longest entry.

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace tovrik::window {

class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(QString mountTablePath, QWidget* parent = nullptr);

    QString drive() const { return currentText(); }
    QStringList drives() const;

    // Shows the drive, without firing driveChosen.
    void showDrive(const QString& drive);

    // The text the closed box shows for its drive.
    QString shownText() const;

    void showPopup() override;

signals:
    // The user chose a drive in the list.
    void driveChosen(const QString& drive);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reloadDrives();
    void updateToolTip();
    QRect textRoom() const;

    QString mountTablePath_;
};

}  // namespace tovrik::window
