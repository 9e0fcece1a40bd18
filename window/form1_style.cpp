#include "window/form1_style.h"

#include <QPainter>
#include <QRegion>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <algorithm>

namespace tovrik::window {

int Form1Style::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    const int standard = QProxyStyle::pixelMetric(metric, option, widget);
    if ((metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) && widget) {
        // A pixel above and below keeps the indicator's frame inside the box.
        return std::max(1, std::min(standard, widget->height() - 2));
    }
    return standard;
}

void Form1Style::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QFontMetrics& metrics = box->fontMetrics;
    const int gap = metrics.averageCharWidth() / 2;  // room between the line and the caption
    const QRect caption(box->rect.left() + 2 * gap, box->rect.top(),
                        box->text.isEmpty() ? 0 : metrics.horizontalAdvance(box->text) + 2 * gap,
                        metrics.height());
    // The line runs through the middle of the caption's height.
    const QRect frame = box->rect.adjusted(0, metrics.height() / 2, 0, 0);

    painter->save();
    painter->setClipRegion(QRegion(box->rect).subtracted(QRegion(caption)));
    painter->setBrush(Qt::NoBrush);
    painter->setPen(box->palette.color(QPalette::Dark));
    painter->drawRect(frame.adjusted(0, 0, -2, -2));
    painter->setPen(box->palette.color(QPalette::Light));
    painter->drawRect(frame.adjusted(1, 1, -1, -1));
    painter->restore();

    drawItemText(painter, caption, Qt::AlignCenter | Qt::TextHideMnemonic, box->palette,
                 box->state & State_Enabled, box->text, QPalette::WindowText);
}

}  // namespace tovrik::window
