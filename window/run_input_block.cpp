#include "window/run_input_block.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QEvent>

namespace tovrik {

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

RunInputBlock::RunInputBlock() {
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
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
}

bool RunInputBlock::eventFilter(QObject* watched, QEvent* event) {
    if (is_user_input(*event)) return true;
    // Closing the window from its title bar or with Alt+F4 is input too; the
    // window refuses it. The program's own closing is not spontaneous.
    if (event->type() == QEvent::Close && event->spontaneous()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tovrik
