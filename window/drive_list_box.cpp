#include "window/drive_list_box.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "window/mounted_drives.h"
#include "window/path_elision.h"
#include "window/tool_tip_text.h"

namespace tovrik::window {

DriveListBox::DriveListBox(QString mountTablePath, QWidget* parent)
    : QComboBox(parent), mountTablePath_(std::move(mountTablePath)) {
    reloadDrives();
    connect(this, &QComboBox::activated, this, [this](int index) { emit driveChosen(itemText(index)); });
    connect(this, &QComboBox::currentIndexChanged, this, [this] { updateToolTip(); });
}

QStringList DriveListBox::drives() const {
    QStringList names;
    for (int i = 0; i < count(); ++i) names.append(itemText(i));
    return names;
}

void DriveListBox::showDrive(const QString& drive) {
    const QSignalBlocker quiet(this);
    setCurrentIndex(findText(drive, Qt::MatchExactly));
    updateToolTip();
}

QRect DriveListBox::textRoom() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QRect room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The label puts the icon and a gap of 4 pixels before the text, and keeps a pixel free at each side.
    if (!option.currentIcon.isNull()) room.setLeft(room.left() + option.iconSize.width() + 4);
    return room.adjusted(1, 0, -1, 0);
}

QString DriveListBox::shownText() const {
    return elide_path_in_text(currentText(), fontMetrics(), textRoom().width());
}

void DriveListBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void DriveListBox::showPopup() {
    reloadDrives();
    // The list shows every mount point whole, wider than the box where it must be.
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + view()->verticalScrollBar()->sizeHint().width());
    QComboBox::showPopup();
}

void DriveListBox::reloadDrives() {
    const QSignalBlocker quiet(this);
    const QString shown = currentText();
    const QStringList found = browsable_drives(mountTablePath_);
    if (found == drives()) return;
    clear();
    const QIcon driveIcon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const QString& drive : found) {
        addItem(driveIcon, drive);
        setItemData(count() - 1, plain_tool_tip(drive), Qt::ToolTipRole);
    }
    const int again = findText(shown, Qt::MatchExactly);
    setCurrentIndex(again >= 0 ? again : 0);
    updateToolTip();
}

void DriveListBox::updateToolTip() {
    setToolTip(plain_tool_tip(currentText()));
}

}  // namespace tovrik::window
