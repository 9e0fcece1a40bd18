#include "window/drive_list_box.h"

#include <QIcon>
#include <QSignalBlocker>
#include <QStyle>

#include "window/mounted_drives.h"

namespace tovrik {

DriveListBox::DriveListBox(QString mountTablePath, QWidget* parent)
    : QComboBox(parent), mountTablePath_(std::move(mountTablePath)) {
    reloadDrives();
    connect(this, &QComboBox::activated, this, [this](int index) { emit driveChosen(itemText(index)); });
}

QStringList DriveListBox::drives() const {
    QStringList names;
    for (int i = 0; i < count(); ++i) names.append(itemText(i));
    return names;
}

void DriveListBox::showDriveOf(const QString& folder) {
    const QSignalBlocker quiet(this);
    const QString drive = drive_of_folder(drives(), folder);
    setCurrentIndex(findText(drive, Qt::MatchExactly));
}

void DriveListBox::showPopup() {
    reloadDrives();
    QComboBox::showPopup();
}

void DriveListBox::reloadDrives() {
    const QSignalBlocker quiet(this);
    const QString shown = currentText();
    const QStringList found = browsable_drives(mountTablePath_);
    if (found == drives()) return;
    clear();
    const QIcon driveIcon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const QString& drive : found) addItem(driveIcon, drive);
    const int again = findText(shown, Qt::MatchExactly);
    setCurrentIndex(again >= 0 ? again : 0);
}

}  // namespace tovrik
