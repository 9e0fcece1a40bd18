#include "window/run_input_block.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace tovrik::window {

bool is_user_input(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

RunInputBlock::RunInputBlock(const QWidget* endButton, std::function<void()> closeRequested)
    : endButton_(endButton), closeRequested_(std::move(closeRequested)) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
}

RunInputBlock::~RunInputBlock() {
    // Input made up to now is delivered now, while the filter still drops it. The
    // round trip to the window system fetches what is still on its way, and the
    // wake-up makes the event loop read it: on X11 input fetched but not yet read
    // would otherwise wait for the next event, such as a mouse move after the run.
    QGuiApplication::sync();
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
    QCoreApplication::processEvents();
    // The X events are read on a thread of their own and posted: on a busy
    // machine some of those fetched above are posted a little later. A short
    // while more of dropping them keeps a key pressed during the run from
    // acting just after it (a menu's access key, say).
    QElapsedTimer draining;
    draining.start();
    while (draining.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
}

bool RunInputBlock::eventFilter(QObject* watched, QEvent* event) {
    if (is_user_input(*event)) {
        // A click on the end button, pressed and released on it, asks to close;
        // the button itself sees nothing. The event is taken where it first
        // arrives (the window), so it is looked at once.
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<const QMouseEvent*>(event);
            const bool onEnd = mouse->button() == Qt::LeftButton && endButton_
                               && QApplication::widgetAt(mouse->globalPosition().toPoint()) == endButton_;
            if (type == QEvent::MouseButtonPress) {
                endButtonPressed_ = onEnd;
            } else if (onEnd && endButtonPressed_) {
                endButtonPressed_ = false;
                closeRequested_();
            }
        }
        return true;
    }
    // Closing the window from its title bar or with Alt+F4 waits for the run
    // to stop; the program's own closing is not spontaneous.
    if (event->type() == QEvent::Close && event->spontaneous()) {
        event->ignore();
        closeRequested_();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tovrik::window
