#pragma once
// A column box of Frame1. The whole box takes a click, caption or not, so a
// blank box is ticked as easily as a named one.

#include <QCheckBox>

namespace tovrik {

class ColumnCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace tovrik
