#pragma once
// While a run goes on the window takes no input: the cursor shows it is busy,
// and every keyboard and mouse event that arrives meanwhile is dropped, so
// nothing the user did during the run takes effect after it.

#include <QObject>

namespace tovrik {

class RunInputBlock : public QObject {
    Q_OBJECT
public:
    RunInputBlock();
    ~RunInputBlock() override;
    RunInputBlock(const RunInputBlock&) = delete;
    RunInputBlock& operator=(const RunInputBlock&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Whether the event is the user's input (keys, mouse, wheel, touch, tablet).
bool is_user_input(const QEvent& event);

}  // namespace tovrik
