#include "window/run_input_block.h"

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
    // Input that queued up during the run is delivered now, while the filter still drops it.
    QCoreApplication::processEvents();
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
}

bool RunInputBlock::eventFilter(QObject* watched, QEvent* event) {
    if (is_user_input(*event)) return true;
    // Closing the window from its title bar is input too; the program closes it itself.
    if (event->type() == QEvent::Close && event->spontaneous()) return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace tovrik
