#include "Setup.h"

#include <QApplication>
#include <QLocale>

// The setup launcher: its one window starts either installation step; closing it ends the program.
int main(int argc, char** argv) {
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QApplication app(argc, argv);
    Setup finestra(QCoreApplication::applicationDirPath());
    finestra.show();
    return app.exec();
}
