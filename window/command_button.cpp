#include "window/command_button.h"

#include <QKeyEvent>

namespace tovrik::window {

void CommandButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!enter || modifiers != Qt::NoModifier) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    // Holding Enter down presses the button once, not again with every repeat.
    if (!event->isAutoRepeat()) click();
}

}  // namespace tovrik::window
