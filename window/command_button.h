#pragma once
// 開始 and 終了: push buttons that Enter presses as well as Space, as users
// expect of the button that has the focus.

#include <QPushButton>

namespace tovrik::window {

class CommandButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tovrik::window
