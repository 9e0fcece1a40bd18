#pragma once
// Small changes to the application's style for Form1's fixed layout: check box
// indicators shrink to fit boxes lower than the style's indicator (the column
// boxes are 12 pixels high at 96 DPI), and a group box is drawn as a classic
// frame: an etched line that shows on the window's grey, broken by the
// caption near its top left corner. The focus mark is a plain dotted frame in
// the text's colour, as Windows draws it, not the style's blue outline,
// which on the grey form looked like a stray line. Alt alone steps into the
// menu bar, as on Windows.

#include <QProxyStyle>

namespace tovrik::window {

class Form1Style : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

}  // namespace tovrik::window
