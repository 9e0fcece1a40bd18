// How long the Qt window takes to answer on a folder of many files: it opens
// on a folder of N list files and N CSV files, then in File2 Ctrl+A, a click,
// Shift+End and a refresh (F5) are each timed until the window has drawn
// them. Prints the figures; it never fails on a slow machine.
//
//     window_lists_bench [N]      (10000 by default: 20,000 files)
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "window/file_list_box.h"
#include "window/form1.h"

namespace {

// Seconds from the input until every event it caused, drawing too, is handled.
double timed(const std::function<void()>& input) {
    QElapsedTimer clock;
    clock.start();
    input();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

QPoint row_centre(QAbstractItemView* list, int row) {
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    return list->visualRect(index).center();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;

    QTemporaryDir dir;
    for (int i = 0; i < count; ++i) {
        for (const char* extension : {".lst", ".csv"}) {
            QFile file(dir.filePath(QStringLiteral("f%1%2").arg(i, 5, 10, QLatin1Char('0')).arg(QLatin1String(extension))));
            if (!file.open(QIODevice::WriteOnly) || file.write("a,b\r\n") != 5) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
        }
    }

    tovrik::window::Form1* form = nullptr;
    const double open = timed([&] {
        form = new tovrik::window::Form1(nullptr, QStringLiteral("/proc/self/mounts"), QFile::encodeName(dir.path()));
        form->show();
        if (!QTest::qWaitForWindowExposed(form)) std::fprintf(stderr, "the window was not shown\n");
    });
    auto* file2 = form->File2;
    file2->setFocus();
    const double selectAll = timed([&] { QTest::keyClick(file2, Qt::Key_A, Qt::ControlModifier); });
    const int allChosen = static_cast<int>(file2->selectionModel()->selectedRows().size());
    const double click = timed([&] { QTest::mouseClick(file2->viewport(), Qt::LeftButton, {}, row_centre(file2, 3)); });
    const double shiftEnd = timed([&] { QTest::keyClick(file2, Qt::Key_End, Qt::ShiftModifier); });
    const int rangeChosen = static_cast<int>(file2->selectionModel()->selectedRows().size());
    const double refresh = timed([&] { QTest::keyClick(form, Qt::Key_F5); });
    const int keptChosen = static_cast<int>(file2->selectionModel()->selectedRows().size());

    std::printf("Qt window, %d list files and %d CSV files in the folder (%s)\n", count, count,
                qPrintable(QGuiApplication::platformName()));
    std::printf("  %-34s %8.3f s\n", "open the folder", open);
    std::printf("  %-34s %8.3f s  (%d chosen)\n", "Ctrl+A in File2", selectAll, allChosen);
    std::printf("  %-34s %8.3f s\n", "click on a row", click);
    std::printf("  %-34s %8.3f s  (%d chosen)\n", "Shift+End", shiftEnd, rangeChosen);
    std::printf("  %-34s %8.3f s  (%d still chosen)\n", "F5 (the lists read again)", refresh, keptChosen);
    delete form;
    return 0;
}
