/*
 * Changes a wrapped QProxyStyle in a few cases and hands every other case to it unchanged. Check
 * box indicators are sized to fit the widget's height. A focused check box or push button is drawn
 * as unfocused, and the button then gets a dotted frame from the PE_FrameFocusRect branch of
 * drawPrimitive. Group boxes are drawn as a two-tone frame with a gap for the caption, then the
 * caption itself. Alt key navigation into the menu bar is switched on.
 */
#include "window/form1_style.h"

#include <QPainter>
#include <QRegion>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <algorithm>

namespace tovrik::window {

int Form1Style::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const {
    // Returning 1 turns Alt navigation into the menu bar on; every other hint comes from the
    // wrapped style.
    if (hint == SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int Form1Style::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    const int standard = QProxyStyle::pixelMetric(metric, option, widget);
    // Without a widget there is no height to fit, so the standard size stands. Example: a standard
    // 13 in a 12-pixel box gives min(13, 10) = 10, and max keeps at least 1 for boxes 2 pixels
    // high or less.
    if ((metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) && widget) {
        // A pixel above and below keeps the indicator's frame inside the box.
        return std::max(1, std::min(standard, widget->height() - 2));
    }
    return standard;
}

void Form1Style::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    if (element == PE_IndicatorCheckBox && (option->state & State_HasFocus)) {
        // The box's own edge stays as it is; the dotted frame around its caption is the mark.
        QStyleOptionButton plain;
        // Only the base option part is copied, so state, rect and palette match the original with
        // focus cleared.
        plain.QStyleOption::operator=(*option);
        plain.state &= ~State_HasFocus;
        QProxyStyle::drawPrimitive(element, &plain, painter, widget);
        return;
    }
    if (element != PE_FrameFocusRect) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The pen takes the widget's foreground role colour, or WindowText when no widget is given.
    const QColor text = option->palette.color(widget ? widget->foregroundRole() : QPalette::WindowText);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(text, 1, Qt::DotLine));
    // Shrinking by one at right and bottom keeps the 1-pixel pen inside option->rect.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void Form1Style::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    // A push button's bevel without the style's focus outline; the dotted frame inside its face instead.
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element == CE_PushButtonBevel && button && (option->state & State_HasFocus)) {
        QStyleOptionButton plain(*button);
        plain.state &= ~State_HasFocus;
        QProxyStyle::drawControl(element, &plain, painter, widget);
        QStyleOptionFocusRect focus;
        // The focus option takes the button's palette, so drawPrimitive picks the button's text
        // colour.
        focus.QStyleOption::operator=(*button);
        focus.rect = option->rect.adjusted(4, 4, -4, -4);
        drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void Form1Style::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QFontMetrics& metrics = box->fontMetrics;
    // Example: an average char width of 7 gives a gap of 3, so the caption starts 6 pixels from
    // the left and is its text's width plus 6.
    const int gap = metrics.averageCharWidth() / 2;  // room between the line and the caption
    const QRect caption(box->rect.left() + 2 * gap, box->rect.top(),
                        box->text.isEmpty() ? 0 : metrics.horizontalAdvance(box->text) + 2 * gap,
                        metrics.height());
    // The line runs through the middle of the caption's height.
    const QRect frame = box->rect.adjusted(0, metrics.height() / 2, 0, 0);

    painter->save();
    // Clipping out the caption rectangle keeps both frame lines from crossing the text.
    painter->setClipRegion(QRegion(box->rect).subtracted(QRegion(caption)));
    painter->setBrush(Qt::NoBrush);
    painter->setPen(box->palette.color(QPalette::Dark));
    // The dark rectangle and the light one a pixel down and right together make the etched line.
    painter->drawRect(frame.adjusted(0, 0, -2, -2));
    painter->setPen(box->palette.color(QPalette::Light));
    painter->drawRect(frame.adjusted(1, 1, -1, -1));
    painter->restore();

    // The enabled flag greys the caption when the box is disabled, and mnemonic ampersands are not
    // underlined.
    drawItemText(painter, caption, Qt::AlignCenter | Qt::TextHideMnemonic, box->palette,
                 box->state & State_Enabled, box->text, QPalette::WindowText);
}

}  // namespace tovrik::window
