#pragma once
// Drive1: chooses one of the browsable drives (mount points), which the model
// lists (form/form1_model.h); each shows as the file lists show names, so a
// mount point that is not UTF-8 shows decoded, not blank. Dropping the list
// down asks for the drives to be read again (aboutToDropDown). A mount
// point too long for the closed box is shortened in its middle, keeping its
// last name, and shows whole in the tool tip and in the list, which is as wide
// as its longest entry.

#include <QByteArray>
#include <QComboBox>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace tovrik::window {

class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(QWidget* parent = nullptr);

    QString drive() const { return currentText(); }
    QStringList drives() const;

    // Shows the drives (as the file system names them) and the current one, without firing driveChosen.
    void showDrives(const std::vector<std::string>& drives, const std::string& current);

    // The text the closed box shows for its drive.
    QString shownText() const;

    void showPopup() override;

signals:
    // The list is about to drop down.
    void aboutToDropDown();
    // The user chose a drive in the list; as the file system names it.
    void driveChosen(const QByteArray& drive);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateToolTip();
    QRect textRoom() const;
};

}  // namespace tovrik::window
