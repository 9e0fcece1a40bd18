// Tovrik's entry: create and show the main window.

#include <QApplication>
#include <QStyleFactory>

#include "window/form1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The window's layout is fixed in size; one style everywhere keeps its controls fitting.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
    tovrik::Form1 form;
    form.show();
    return app.exec();
}
