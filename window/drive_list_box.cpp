/*
 * Shows mount points in a combo box. Each item keeps the file system's bytes under kDriveRole and
 * shows decoded text, so showDrives can quietly rebuild the items and activated hands the bytes
 * back through driveChosen. The closed box paints its own label, shortened to the width textRoom
 * measures. The tool tip and the widened popup show the whole text.
 */
#include "window/drive_list_box.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "extract/text/text_conversion.h"
#include "window/path_elision.h"
#include "window/tool_tip_text.h"

namespace tovrik::window {

namespace {
constexpr int kDriveRole = Qt::UserRole;  // the mount point as the file system names it
}

DriveListBox::DriveListBox(QWidget* parent) : QComboBox(parent) {
    // activated fires only when the user picks an item, so a change of index made in code never
    // emits driveChosen.
    connect(this, &QComboBox::activated, this,
            [this](int index) { emit driveChosen(itemData(index, kDriveRole).toByteArray()); });
    connect(this, &QComboBox::currentIndexChanged, this, [this] { updateToolTip(); });
}

QStringList DriveListBox::drives() const {
    QStringList names;
    for (int i = 0; i < count(); ++i) names.append(itemText(i));
    return names;
}

void DriveListBox::showDrives(const std::vector<std::string>& drives, const std::string& current) {
    // With signals blocked, clear and setCurrentIndex do not reach the tool-tip slot while the
    // items are rebuilt, which is why updateToolTip is called by hand at the end.
    const QSignalBlocker quiet(this);
    bool same = count() == static_cast<int>(drives.size());
    // The items are rebuilt only when the count or any position's bytes differ, so the same list
    // given again leaves the items untouched.
    for (int i = 0; same && i < count(); ++i) same = itemData(i, kDriveRole).toByteArray().toStdString() == drives[static_cast<std::size_t>(i)];
    if (!same) {
        clear();
        const QIcon driveIcon = style()->standardIcon(QStyle::SP_DriveHDIcon);
        for (const std::string& drive : drives) {
            const QString shown = QString::fromStdString(display_path(drive));
            addItem(driveIcon, shown, QByteArray::fromStdString(drive));
            setItemData(count() - 1, plain_tool_tip(shown), Qt::ToolTipRole);
        }
    }
    // findData gives -1 when current is not among the drives, which leaves the box with no current
    // item and empty text.
    setCurrentIndex(findData(QByteArray::fromStdString(current), kDriveRole));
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
    // The frame and arrow are drawn from the full option first; only the label gets the shortened
    // text.
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void DriveListBox::showPopup() {
    // Emitted before the popup opens, so a slot that calls showDrives changes the items the list
    // then shows.
    emit aboutToDropDown();
    // The list shows every mount point whole, wider than the box where it must be.
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + view()->verticalScrollBar()->sizeHint().width());
    QComboBox::showPopup();
}

void DriveListBox::updateToolTip() {
    setToolTip(plain_tool_tip(currentText()));
}

}  // namespace tovrik::window
