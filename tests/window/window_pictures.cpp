// Takes the README's pictures of the menu bar (docs/):
//   window_pictures qt FOLDER OUT.png   the Qt window on FOLDER (a copy of
//                                       examples/), orders.csv and a list file
//                                       chosen, オプション open: the window and
//                                       its menu drawn with grab(), put together
//   window_pictures png IN.bmp OUT.png  a picture window_probe took of the
//                                       Win32 window under wine, as PNG

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>

#include <cstdio>

#include "window/file_list_box.h"
#include "window/form1.h"
#include "window_test_support.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"png") return QImage(args[2]).save(args[3]) ? 0 : 1;
    if (args.size() != 4 || args[1] != u"qt") {
        std::fprintf(stderr, "usage: window_pictures qt FOLDER OUT.png | png IN.bmp OUT.png\n");
        return 2;
    }
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
    tovrik::window::Form1 form(nullptr, QStringLiteral("/proc/self/mounts"), QFile::encodeName(args[2]));
    form.move(0, 0);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    tovrik::testing::click_entry(form.File1, QStringLiteral("orders.csv"));
    tovrik::testing::click_entry(form.File2, QStringLiteral("tokyo-shipped.lst"));
    // 項目全体… ticked, as a user may have it.
    QAction* options = form.MenuBar->actions().constFirst();
    options->menu()->actions().at(2)->trigger();
    form.MenuBar->setActiveAction(options);
    QMenu* open = options->menu();
    if (!QTest::qWaitFor([open] { return open->isVisible(); })) return 1;
    open->setActiveAction(open->actions().at(2));
    QTest::qWait(300);
    const QImage window = form.grab().toImage();
    const QImage menu = open->grab().toImage();
    const QPoint at = open->mapToGlobal(QPoint(0, 0)) - form.mapToGlobal(QPoint(0, 0));
    QImage picture(window.size().expandedTo(QSize(at.x() + menu.width(), at.y() + menu.height())), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(0, 0, window);
    painter.drawImage(at, menu);
    painter.end();
    return picture.save(args[3]) ? 0 : 1;
}
