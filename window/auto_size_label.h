#pragma once
// A one-line label that keeps its place and height and takes the width of its
// text, never less than the width it was laid out with.

#include <QLabel>

namespace tovrik {

class AutoSizeLabel : public QLabel {
    Q_OBJECT
public:
    explicit AutoSizeLabel(QWidget* parent = nullptr);

    // Sets the layout width that an empty text keeps.
    void setMinimumTextWidth(int width);

    // Shows the text as it is (no markup, no shortcuts) and widens to fit it.
    void setAutoSizedText(const QString& text);

private:
    void fitWidth();

    int minimumTextWidth_ = 0;
};

}  // namespace tovrik
