#include "window/column_check_box.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionButton>

#include "window/tool_tip_text.h"

namespace tovrik::window {

namespace {

// More characters than a box can show even of the narrowest ones.
constexpr qsizetype kCaptionCharactersMeasured = 400;
// A tool tip beyond this many characters is cut: no screen shows more.
constexpr qsizetype kToolTipCharacters = 4000;

const QString kEllipsis = QStringLiteral("…");

// The name's first characters, never splitting a surrogate pair.
QString start_of(const QString& name, qsizetype characters) {
    if (name.size() <= characters) return name;
    if (name.at(characters - 1).isHighSurrogate()) --characters;
    return name.left(characters);
}

// A button's text with its "&" shown as a character rather than taken as a shortcut.
QString literal_button_text(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

QString column_caption(const QString& name, bool cut, const QFontMetrics& metrics, int width) {
    // A name cut here or before ends in "…" all the same, even where its start would fit.
    const bool longer = name.size() > kCaptionCharactersMeasured;
    const QString measured = longer || cut ? start_of(name, kCaptionCharactersMeasured) + kEllipsis : name;
    return metrics.elidedText(measured, Qt::ElideRight, width);
}

void ColumnCheckBox::setColumnName(const QString& name, bool cut) {
    columnName_ = name;
    cut_ = cut;
    showCaption();
}

void ColumnCheckBox::resizeEvent(QResizeEvent* event) {
    QCheckBox::resizeEvent(event);
    showCaption();
}

void ColumnCheckBox::changeEvent(QEvent* event) {
    QCheckBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) showCaption();
}

void ColumnCheckBox::showCaption() {
    // The caption's room: the box less the indicator and the gap after it.
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect textRoom = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    const QString caption = column_caption(columnName_, cut_, fontMetrics(), textRoom.width());
    setText(literal_button_text(caption));
    if (caption == columnName_) {
        setToolTip(QString());
        return;
    }
    const bool longer = columnName_.size() > kToolTipCharacters;
    setToolTip(plain_tool_tip(longer || cut_ ? start_of(columnName_, kToolTipCharacters) + kEllipsis : columnName_));
}

}  // namespace tovrik::window
