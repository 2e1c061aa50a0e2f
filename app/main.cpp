#include "Globali.h"

#include <QApplication>
#include <QLocale>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuintarisGestionale"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));

    QMainWindow principale;
    principale.setObjectName(QStringLiteral("principale"));
    principale.setWindowTitle(QStringLiteral("Corvella"));
    principale.resize(1024, 700);
    principale.show();
    const int esito = app.exec();
    rilasciaOggetti();
    return esito;
}
