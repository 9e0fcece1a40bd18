#include "window/auto_size_label.h"

#include <algorithm>

namespace tovrik {

AutoSizeLabel::AutoSizeLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void AutoSizeLabel::setMinimumTextWidth(int width) {
    minimumTextWidth_ = width;
    fitWidth();
}

void AutoSizeLabel::setAutoSizedText(const QString& text) {
    setText(text);
    fitWidth();
}

void AutoSizeLabel::fitWidth() {
    const int frame = 2 * (frameWidth() + margin()) + contentsMargins().left() + contentsMargins().right();
    // One pixel more than the advance keeps the last glyph's overhang from being cut.
    const int wanted = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + frame + 1;
    resize(std::max(wanted, minimumTextWidth_), height());
}

}  // namespace tovrik
