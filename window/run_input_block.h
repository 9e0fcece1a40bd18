#pragma once
// While a run goes on the window takes no input: the cursor shows it is busy,
// and every keyboard and mouse event that arrives meanwhile is dropped, so
// nothing the user did during the run takes effect after it. Closing the
// window is the one exception: from its title bar, with Alt+F4 or with a
// click on the end button, it is passed on as a request to close.

#include <QObject>

#include <functional>

class QWidget;

namespace tovrik::window {

class RunInputBlock : public QObject {
    Q_OBJECT
public:
    // closeRequested is called for each request to close the window made
    // during the run, including those still on their way when it ends.
    RunInputBlock(const QWidget* endButton, std::function<void()> closeRequested);
    ~RunInputBlock() override;
    RunInputBlock(const RunInputBlock&) = delete;
    RunInputBlock& operator=(const RunInputBlock&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QWidget* endButton_;
    std::function<void()> closeRequested_;
    bool endButtonPressed_ = false;  // the left button went down on the end button
};

// Whether the event is the user's input (keys, mouse, wheel, touch, tablet).
bool is_user_input(const QEvent& event);

}  // namespace tovrik::window
