#pragma once
// A column box of Frame1. The whole box takes a click, caption or not, so a
// blank box is ticked as easily as a named one. A column name too long for the
// box shows shortened ("…") with the whole name as the box's tool tip; the
// caption is cut before it is measured, so a name of any length costs no more
// to show and to paint than one that fills the box.

#include <QCheckBox>
#include <QString>

namespace tovrik::window {

class ColumnCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

    // Names the box's column ("" leaves it blank); cut: the name goes on beyond
    // what is given, and shows so. "&" is a character of the name.
    void setColumnName(const QString& name, bool cut = false);
    QString columnName() const { return columnName_; }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showCaption();

    QString columnName_;
    bool cut_ = false;
};

// The caption of a name in the given width: the name, or as much of its start
// as fits with "…" after it (always so for a cut name). Only the name's first
// few hundred characters are ever measured.
QString column_caption(const QString& name, bool cut, const QFontMetrics& metrics, int width);

}  // namespace tovrik::window
