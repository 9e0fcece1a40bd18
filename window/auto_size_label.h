#pragma once
// A one-line label that keeps its place and height and takes the width of its
// text, never less than the width it was laid out with and never more than
// the room it is given. A text wider than that room is shortened in its path's
// middle and shows whole in the label's tool tip.

#include <QLabel>
#include <QString>

namespace tovrik::window {

class AutoSizeLabel : public QLabel {
    Q_OBJECT
public:
    explicit AutoSizeLabel(QWidget* parent = nullptr);

    // Sets the layout width that an empty text keeps.
    void setMinimumTextWidth(int width);

    // Sets the widest the label may grow (0: no limit).
    void setMaximumTextWidth(int width);

    // Shows the text as it is (no markup, no shortcuts) and widens to fit it.
    // A text wider than the room is shortened in its path, which stands at
    // [pathStart, pathEnd) when the caller knows where (its words then stay whole).
    void setAutoSizedText(const QString& text, qsizetype pathStart = 0, qsizetype pathEnd = 0);

    // The last text given, whole, however it is shown.
    QString fullText() const { return fullText_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void fitWidth();

    QString fullText_;
    qsizetype pathStart_ = 0, pathEnd_ = 0;  // the path's place in fullText_; equal: not known
    int minimumTextWidth_ = 0;
    int maximumTextWidth_ = 0;
};

}  // namespace tovrik::window
