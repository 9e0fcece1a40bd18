/*
 * Sizes a label to its text. Each setter and each font change stores its input and runs fitWidth
 * again. fitWidth measures the full text and shortens it to the maximum when one is set. It shows
 * the result, gives the whole text as tool tip only when shortened, and resizes the width alone.
 */
#include "window/auto_size_label.h"

#include <QEvent>

#include <algorithm>

#include "window/path_elision.h"
#include "window/tool_tip_text.h"

namespace tovrik::window {

AutoSizeLabel::AutoSizeLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void AutoSizeLabel::setMinimumTextWidth(int width) {
    minimumTextWidth_ = width;
    fitWidth();
}

void AutoSizeLabel::setMaximumTextWidth(int width) {
    maximumTextWidth_ = width;
    fitWidth();
}

void AutoSizeLabel::setAutoSizedText(const QString& text, qsizetype pathStart, qsizetype pathEnd) {
    fullText_ = text;
    pathStart_ = pathStart;
    pathEnd_ = pathEnd;
    fitWidth();
}

void AutoSizeLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) fitWidth();
}

void AutoSizeLabel::fitWidth() {
    // Room outside the text: the frame and the margin on both sides, plus the contents margins.
    const int frame = 2 * (frameWidth() + margin()) + contentsMargins().left() + contentsMargins().right();
    // One pixel more than the advance keeps the last glyph's overhang from being cut.
    const auto width_for = [&](const QString& text) {
        return text.isEmpty() ? 0 : fontMetrics().horizontalAdvance(text) + frame + 1;
    };
    QString shown = fullText_;
    int wanted = width_for(shown);
    if (maximumTextWidth_ > 0 && wanted > maximumTextWidth_) {
        // A known path range keeps the status words whole; either way the text gets the room less
        // the frame and the spare pixel.
        shown = pathStart_ < pathEnd_
                    ? elide_status_text(fullText_, pathStart_, pathEnd_, fontMetrics(), maximumTextWidth_ - frame - 1)
                    : elide_path_in_text(fullText_, fontMetrics(), maximumTextWidth_ - frame - 1);
        // Capped at the maximum in case the shortened text still measures wider.
        wanted = std::min(width_for(shown), maximumTextWidth_);
    }
    setText(shown);
    setToolTip(shown == fullText_ ? QString() : plain_tool_tip(fullText_));
    resize(std::max(wanted, minimumTextWidth_), height());
}

}  // namespace tovrik::window
