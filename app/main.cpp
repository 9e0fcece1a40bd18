// Tovrik's entry: create and show the main window.

#include <QApplication>
#include <QStyleFactory>

#include "extract/platform/large_buffers.h"
#include "extract/platform/signal_cleanup.h"
#include "window/form1.h"
#include "window/ini_settings.h"

int main(int argc, char* argv[]) {
    tovrik::platform::give_large_buffers_back();
#ifndef _WIN32
    // Logging out or a kill in the middle of a run leaves no half-written output beside the list file.
    tovrik::signal_cleanup::end_program_on_stop_signals();
#endif
    QApplication app(argc, argv);
    // The window's layout is fixed in size; one style everywhere keeps its controls fitting.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
    // The find options and the folder shown last, kept for the user.
    tovrik::window::IniSettings settings(tovrik::window::IniSettings::userFileName());
    tovrik::window::Form1 form(nullptr, QStringLiteral("/proc/self/mounts"), QByteArray(), &settings);
    // Paths on the command line (a file manager's "Open with"): their folder,
    // their files chosen. Taken as bytes from argv, which QApplication has
    // rid of its own options: a name need not be UTF-8.
    QList<QByteArray> paths;
    for (int i = 1; i < argc; ++i) paths << QByteArray(argv[i]);
    if (!paths.isEmpty()) form.openPaths(paths);
    form.show();
    return app.exec();
}
